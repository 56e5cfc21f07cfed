// options_pages_qt.h — the five option pages of the options sheet.
//
// Each page edits one storage interface of the options object: it fills its controls when it
// is first shown (OnInitDialog), checks them when OK is pressed (CanApply: a message naming the
// fault, the focus on the control to mend, and the sheet stays open), and writes them back in a
// fixed order (OnApply). A page never shown changes nothing.
//
//   DropsOptionsPage       Rain       sliders for density, radii, wind force and speed; the
//                                     wind direction arrow
//   LightningOptionsPage   Lightning  on/off, random or custom colour, the strike delays
//   DisplayOptionsPage     Display    the desktop's or a listed display mode; the rain restart
//   SoundOptionsPage       Sound      on/off and the two volumes
//   BackgroundOptionsPage  Background the picture list (add, remove, drag to reorder) and the
//                                     order pictures are shown in
#pragma once

#include <cstdint>
#include <functional>

#include "foundation/property_page_qt.h"
#include "options/background_options.h"
#include "options/display_options.h"
#include "options/drop_system_options.h"
#include "options/lightning_options.h"
#include "options/sound_options.h"
#include "saver/display_sdl.h"

class QComboBox;
class QListWidget;

namespace Options {

class ColorPickerControlImpl;
class WindDirectionControl;

class DropsOptionsPage : public Ui::PropertyPageImpl<DropsOptionsPage> {
 public:
  explicit DropsOptionsPage(IDropSystemOptionsStorage* options);
  void OnInitDialog() override;
  bool CanApply() override;
  void OnApply() override;

  WindDirectionControl* GetWindDirectionControl() const { return windDirection_; }

 private:
  IDropSystemOptionsStorage* options_;
  QWidget* density_ = nullptr;
  QWidget* minRadius_ = nullptr;
  QWidget* maxRadius_ = nullptr;
  QWidget* windForce_ = nullptr;
  QWidget* speed_ = nullptr;
  WindDirectionControl* windDirection_ = nullptr;
};

class LightningOptionsPage : public Ui::PropertyPageImpl<LightningOptionsPage> {
 public:
  explicit LightningOptionsPage(ILightningOptionsStorage* options);
  void OnInitDialog() override;
  bool OnCommand(uint16_t notification, uint16_t id, QWidget* control) override;
  bool CanApply() override;
  void OnApply() override;

  ColorPickerControlImpl* GetColorPicker() const { return swatch_; }

 private:
  void UpdateEnabledStates();

  ILightningOptionsStorage* options_;
  QWidget* minDelay_ = nullptr;
  QWidget* maxDelay_ = nullptr;
  ColorPickerControlImpl* swatch_ = nullptr;
};

class DisplayOptionsPage : public Ui::PropertyPageImpl<DisplayOptionsPage> {
 public:
  // The page shows `modes` (what the display offers, in enumeration order) sorted descending
  // by width, height, bits per pixel and refresh rate; equal modes keep their order.
  DisplayOptionsPage(IDisplayOptionsStorage* options, DDraw::DisplayModeList modes);
  void OnInitDialog() override;
  bool OnCommand(uint16_t notification, uint16_t id, QWidget* control) override;
  bool CanApply() override;
  void OnApply() override;

 private:
  IDisplayOptionsStorage* options_;
  DDraw::DisplayModeList modes_;
  QComboBox* modeList_ = nullptr;
};

class SoundOptionsPage : public Ui::PropertyPageImpl<SoundOptionsPage> {
 public:
  // `audioAvailable` says whether an audio device can be opened now.
  SoundOptionsPage(ISoundOptionsStorage* options, std::function<bool()> audioAvailable);
  void OnInitDialog() override;
  void OnApply() override;

 private:
  ISoundOptionsStorage* options_;
  std::function<bool()> audioAvailable_;
  QWidget* rainVolume_ = nullptr;
  QWidget* thunderVolume_ = nullptr;
};

class BackgroundOptionsPage : public Ui::PropertyPageImpl<BackgroundOptionsPage> {
 public:
  explicit BackgroundOptionsPage(IBackgroundOptionsStorage* options);
  intptr_t HandleMessage(uint32_t message, Ui::WParam wparam, Ui::LParam lparam,
                         uint8_t& result) override;
  void OnInitDialog() override;
  bool OnCommand(uint16_t notification, uint16_t id, QWidget* control) override;
  void OnApply() override;

 private:
  void AddPicture();
  void RemovePicture();
  void AppendPicture(const std::string& path);
  intptr_t OnDragList(const Ui::DragListInfo& info);

  IBackgroundOptionsStorage* options_;
  uint32_t dragListMessage_;
  int dragSource_ = -1;
  QListWidget* list_ = nullptr;
};

}  // namespace Options
