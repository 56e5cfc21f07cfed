// option_controls_qt.h — the custom controls of the option pages, the settings dialog and the
// installer, on Qt Widgets.
//
// Provides
//   WindDirectionControl      the arrow the user turns about a pivot (its own window class,
//                             "Wind Direction Control": sunken frame, cross cursor); the mouse
//                             sets the angle while the left button is down, clamped to the range
//   ColorPickerControlImpl    a swatch of a colour (0x00BBGGRR); a click on the enabled swatch
//                             opens Qt's colour chooser (PickColor)
//   StaticPictureControlImpl  a bitmap resource stretched over the whole control by area
//                             averaging, at the screen's own pixel density
//   HyperLinkControlImpl      bold underlined text that waits 10 s in blue, pulses to white and
//                             back in about 2.55 s, and opens its target with xdg-open
//                             (started detached, no shell; a missing opener is ignored)
//
// The last three are framework controls (foundation/window_qt.h): each lives exactly as long as
// its window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QFont>

#include "foundation/window_qt.h"
#include "saver/picture.h"

namespace Options {

class WindDirectionControl {
 public:
  WindDirectionControl(QWidget* window, int32_t clientWidth, int32_t clientHeight);

  // Store without clamping or repainting; only the mouse clamps.
  void SetAngle(float angle) { angle_ = angle; }
  float GetAngle() const { return angle_; }
  void SetRange(float smallest, float largest) { smallest_ = smallest; largest_ = largest; }
  QWidget* GetHandle() const { return window_; }

  // The angle from a point of the client area, clamped, then painted at once.
  void SetAngleFromPoint(int32_t x, int32_t y);
  void Paint(QWidget& canvas, QPoint origin);

 private:
  QWidget* window_;
  int32_t width_, height_;
  float angle_;
  Ui::Point pivot_;
  float smallest_, largest_;
};

// A control in `parent` at `rect` (the parent's client coordinates), or null.
WindDirectionControl* CreateWindDirectionControl(QWidget* parent, const Ui::Rect& rect);

class ColorPickerControlImpl : public Ui::WindowBase {
 public:
  explicit ColorPickerControlImpl(QWidget* handle) : WindowBase(handle) {}
  bool WindowProc(QEvent& event) override;

  void SetColor(int32_t color);
  int32_t GetColor() const { return color_; }
  // Qt's colour chooser, owned by the swatch, starting from the colour; OK takes its choice.
  void PickColor();

 private:
  int32_t color_ = 0;
};

// A swatch in the placeholder, inset by 4 pixels; the caller sets its colour.
ColorPickerControlImpl* CreateColorPicker(QWidget* placeholder);

class StaticPictureControlImpl : public Ui::WindowBase {
 public:
  explicit StaticPictureControlImpl(QWidget* handle);
  ~StaticPictureControlImpl() override;
  bool WindowProc(QEvent& event) override;

  void SetPicture(std::unique_ptr<Graphics::IImage> picture);

 private:
  std::unique_ptr<Graphics::IImage> picture_;
  Graphics::Bitmap scaled_;  // the picture at the size it was last painted
};

// Covers the placeholder's client area with bitmap resource `bitmapId`.
StaticPictureControlImpl* CreateStaticPicture(QWidget* placeholder, uint16_t bitmapId);

class HyperLinkControlImpl : public Ui::WindowBase {
 public:
  explicit HyperLinkControlImpl(QWidget* handle);
  ~HyperLinkControlImpl() override;
  bool WindowProc(QEvent& event) override;

  void SetLink(std::string text, std::string target, bool noAnimation);
  int32_t GetColor() const { return color_; }
  // One step of the animation at tick `now` (milliseconds); the 10 ms timer calls it.
  void Animate(uint32_t now);

 private:
  enum class Phase { Waiting, Pulsing };
  std::string text_, target_;
  QFont font_;
  int32_t color_ = 0xFF0000;
  Phase phase_ = Phase::Waiting;
  uint32_t phaseStart_ = 0;
  bool noAnimation_ = false;
  int timer_ = 0;
};

HyperLinkControlImpl* CreateHyperLink(QWidget* parent, const Ui::Rect& rect, std::string text,
                                      std::string target, bool noAnimation);

// 0x00BBGGRR to Qt and back.
QColor ToQColor(int32_t color);
int32_t FromQColor(const QColor& color);

}  // namespace Options
