/*
 * Implements the option pages' custom controls on Qt Widgets and converts 0x00BBGGRR colours to
 * and from QColor. The wind control lives inside a private QFrame that owns it, forwards paint
 * events and left-button drags to it, and shifts coordinates by the frame's contents rectangle.
 * The swatch, picture and hyperlink are WindowBase controls whose WindowProc returns true for each
 * Qt event it consumes and false to pass the event on. Every Create function returns null for a
 * null parent or placeholder, and the hyperlink's 10 ms timer drives its Animate.
 */
#include "options/option_controls_qt.h"

#include <QColorDialog>
#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QTimerEvent>

#include "foundation/dialog_qt.h"
#include "options/wind_direction.h"
#include "platform/tick_clock.h"
#include "saver/averaging_scale.h"
#include "saver/bmp_image_sdl.h"

namespace Options {

// The low byte is red, the next green, the third blue: 0x0000FF80 gives red 0x80, green 0xFF and
// blue 0.
QColor ToQColor(int32_t color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Packs the channels back into the same layout, so the top byte is always zero.
int32_t FromQColor(const QColor& color) {
  return int32_t(color.red() | (color.green() << 8) | (color.blue() << 16));
}

// [SECTION] Wind direction control

namespace {

// Qt's parent owns this frame, and the frame owns the control, so the pointer that
// CreateWindDirectionControl returns stays valid as long as the frame does.
class WindDirectionWindow final : public QFrame {
 public:
  WindDirectionWindow(QWidget* parent, const Ui::Rect& rect) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setObjectName(QStringLiteral("Wind Direction Control"));
    setWindowTitle(QStringLiteral("Wind direction"));
    setCursor(Qt::CrossCursor);
    setGeometry(Ui::ToQRect(rect));
    const QRect client = contentsRect();
    // The control is sized to the area inside the frame's border, which is why painting and
    // tracking are offset by contentsRect's top-left.
    object_ = std::make_unique<WindDirectionControl>(this, client.width(), client.height());
  }
  WindDirectionControl* object() { return object_.get(); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    object_->Paint(*this, contentsRect().topLeft());
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Other buttons go to QFrame and do not start tracking.
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    tracking_ = true;  // Qt keeps the mouse with this window until the button is up
    Track(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (tracking_) Track(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) tracking_ = false;
  }

 private:
  void Track(QMouseEvent* event) {
    // Widget coordinates become the control's client coordinates before the angle is computed.
    const QPoint point = event->position().toPoint() - contentsRect().topLeft();
    object_->SetAngleFromPoint(point.x(), point.y());
  }

  std::unique_ptr<WindDirectionControl> object_;
  bool tracking_ = false;
};

}  // namespace

// Until SetRange is called, the arrow points at 0.75 pi about a pivot at the top middle, and the
// mouse is limited to 0 to pi.
WindDirectionControl::WindDirectionControl(QWidget* window, int32_t clientWidth,
                                           int32_t clientHeight)
    : window_(window), width_(clientWidth), height_(clientHeight),
      angle_(float(0.75 * WindDirection::kPi)), pivot_{clientWidth / 2, 0}, smallest_(0),
      largest_(float(WindDirection::kPi)) {}

void WindDirectionControl::SetAngleFromPoint(int32_t x, int32_t y) {
  angle_ = WindDirection::AngleFromPoint(x, y, pivot_, smallest_, largest_);
  // repaint draws at once instead of scheduling, so the arrow follows the mouse during a drag.
  window_->repaint();
}

void WindDirectionControl::Paint(QWidget& canvas, QPoint origin) {
  // tipAndBarbs holds the tip first and then the two barb ends.
  const WindDirection::Arrow arrow = WindDirection::ArrowFor(width_, height_, angle_);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(origin);
  // Clipping to the client size keeps the arrow off the frame's border.
  painter.setClipRect(QRect(0, 0, width_, height_));
  const QColor ink = canvas.palette().color(QPalette::WindowText);
  const QPoint pivot(arrow.pivot.x, arrow.pivot.y);
  painter.setPen(QPen(ink, 1));
  painter.setBrush(ink);
  const int r = arrow.discRadius;
  painter.drawEllipse(QRect(pivot.x() - r, pivot.y() - r, 2 * r, 2 * r));
  painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
  const QPoint tip(arrow.tipAndBarbs[0].x, arrow.tipAndBarbs[0].y);
  painter.drawLine(pivot, tip);
  for (size_t i = 1; i < 3; ++i) {
    painter.drawLine(tip, QPoint(arrow.tipAndBarbs[i].x, arrow.tipAndBarbs[i].y));
  }
}

WindDirectionControl* CreateWindDirectionControl(QWidget* parent, const Ui::Rect& rect) {
  if (!parent) return nullptr;
  auto* window = new WindDirectionWindow(parent, rect);
  window->show();
  return window->object();
}

// [SECTION] Colour swatch

bool ColorPickerControlImpl::WindowProc(QEvent& event) {
  switch (event.type()) {
    case QEvent::Paint: {
      // The rectangle shrinks by one pixel on the right and bottom so that the 1-pixel black
      // outline stays inside the widget.
      QPainter painter(GetHandle());
      painter.setPen(QPen(Qt::black, 1));
      painter.setBrush(ToQColor(color_));
      painter.drawRect(GetHandle()->rect().adjusted(0, 0, -1, -1));
      return true;
    }
    case QEvent::MouseButtonPress:
      // A press on a disabled swatch is still consumed, but it opens nothing.
      if (GetHandle()->isEnabled()) PickColor();
      return true;
    default:
      return false;
  }
}

void ColorPickerControlImpl::SetColor(int32_t color) {
  color_ = color;
  GetHandle()->update();
}

void ColorPickerControlImpl::PickColor() {
  // The custom colours start white at every call: they live only for this choice.
  for (int i = 0; i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, Qt::white);
  QColorDialog dialog(ToQColor(color_), GetHandle());
  // Forces Qt's own dialog rather than the platform's; Cancel leaves the colour unchanged.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() == QDialog::Accepted) SetColor(FromQColor(dialog.selectedColor()));
}

ColorPickerControlImpl* CreateColorPicker(QWidget* placeholder) {
  if (!placeholder) return nullptr;
  // QRect's right and bottom are inclusive, hence the +1. A contents area 100 wide gives left 4
  // and right 96, so the swatch is 92 wide.
  const QRect client = placeholder->contentsRect().adjusted(4, 4, -4, -4);
  return Ui::CreateControl<ColorPickerControlImpl>(
      placeholder, {client.left(), client.top(), client.right() + 1, client.bottom() + 1});
}

// [SECTION] Picture

StaticPictureControlImpl::StaticPictureControlImpl(QWidget* handle) : WindowBase(handle) {}
StaticPictureControlImpl::~StaticPictureControlImpl() = default;

void StaticPictureControlImpl::SetPicture(std::unique_ptr<Graphics::IImage> picture) {
  picture_ = std::move(picture);
  // Dropping the cached copy makes the next paint scale the new picture.
  scaled_ = {};
  GetHandle()->update();
}

bool StaticPictureControlImpl::WindowProc(QEvent& event) {
  if (event.type() != QEvent::Paint) return false;
  QWidget* window = GetHandle();
  // Without a picture the paint is consumed and nothing is drawn.
  if (!picture_) return true;
  // Scaled to the device pixels the window covers, so a scaled screen stays sharp.
  const qreal ratio = window->devicePixelRatioF();
  // Rounds to the nearest device pixel and never goes below 1. A window 101 wide at ratio 1.5
  // gives 151.5 + 0.5, truncated to 152.
  const int32_t width = std::max(1, int32_t(window->width() * ratio + 0.5));
  const int32_t height = std::max(1, int32_t(window->height() * ratio + 0.5));
  // Rescales only when the device size differs from the cached copy.
  if (scaled_.width != width || scaled_.height != height) {
    scaled_ = Graphics::ScaleByAveraging(picture_->GetBitmap(), width, height);
  }
  // This QImage wraps scaled_'s buffer without copying it, using its pitch and 3 bytes per pixel
  // in BGR order.
  QImage image(scaled_.pixels.data(), width, height, scaled_.pitch, QImage::Format_BGR888);
  // With the ratio set, the device-sized image is drawn at the window's logical size.
  image.setDevicePixelRatio(ratio);
  QPainter painter(window);
  painter.drawImage(QPoint(0, 0), image);
  return true;
}

StaticPictureControlImpl* CreateStaticPicture(QWidget* placeholder, uint16_t bitmapId) {
  if (!placeholder) return nullptr;
  const QRect client = placeholder->contentsRect();
  StaticPictureControlImpl* picture = Ui::CreateControl<StaticPictureControlImpl>(
      placeholder, {client.left(), client.top(), client.right() + 1, client.bottom() + 1});
  if (picture) {
    picture->SetPicture(
        std::make_unique<BMP::Image>(BMP::Image::FromResource(std::to_string(bitmapId))));
  }
  return picture;
}

// [SECTION] Hyperlink

HyperLinkControlImpl::HyperLinkControlImpl(QWidget* handle) : WindowBase(handle) {
  font_ = handle->font();
  font_.setBold(true);
  font_.setUnderline(true);
  handle->setCursor(Qt::PointingHandCursor);
  handle->setBackgroundRole(QPalette::Button);
  handle->setAutoFillBackground(true);
  // The first 10-second wait is counted from construction.
  phaseStart_ = GetTickCount();
  // The timer id is kept so WindowProc can recognise its own events and the destructor can stop
  // the timer.
  timer_ = handle->startTimer(10);
}

HyperLinkControlImpl::~HyperLinkControlImpl() {
  if (timer_) GetHandle()->killTimer(timer_);
}

void HyperLinkControlImpl::SetLink(std::string text, std::string target, bool noAnimation) {
  text_ = std::move(text);
  target_ = std::move(target);
  noAnimation_ = noAnimation;
  GetHandle()->update();
}

void HyperLinkControlImpl::Animate(uint32_t now) {
  if (noAnimation_) return;
  if (phase_ == Phase::Waiting) {
    // The link stays blue until more than 10000 ms have passed; unsigned subtraction stays correct
    // when the tick count wraps.
    if (now - phaseStart_ <= 10000) return;
    phase_ = Phase::Pulsing;
    phaseStart_ = now;
  }
  // c rises by 0.2 per millisecond. d follows c up to 255 (about 1275 ms) and then 510 - c back
  // down to 0 (2550 ms), after which the link waits again.
  const int32_t c = int32_t((now - phaseStart_) * 0.2);
  int32_t d = 0;
  if (c < 256) {
    d = c;
  } else if (c < 510) {
    d = 510 - c;
  } else {
    phase_ = Phase::Waiting;
    phaseStart_ = now;
  }
  // d * 257 adds d to both the green and red bytes. At d = 255 this gives 0xFFFFFF, white, and at
  // 0 it stays blue.
  color_ = 0xFF0000 + d * 257;
  GetHandle()->repaint();
}

bool HyperLinkControlImpl::WindowProc(QEvent& event) {
  switch (event.type()) {
    case QEvent::Paint: {
      QPainter painter(GetHandle());
      painter.setFont(font_);
      painter.setPen(ToQColor(color_));
      painter.drawText(GetHandle()->rect(), Qt::AlignHCenter | Qt::TextWordWrap,
                       QString::fromStdString(text_));
      return true;
    }
    case QEvent::Timer:
      // Timers other than this one are passed on.
      if (static_cast<QTimerEvent&>(event).timerId() != timer_) return false;
      Animate(GetTickCount());
      return true;
    case QEvent::MouseButtonPress:
      // Detached and without a shell: the target is one argument of the opener.
      QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(target_)});
      return true;
    default:
      return false;
  }
}

HyperLinkControlImpl* CreateHyperLink(QWidget* parent, const Ui::Rect& rect, std::string text,
                                      std::string target, bool noAnimation) {
  if (!parent) return nullptr;
  HyperLinkControlImpl* link = Ui::CreateControl<HyperLinkControlImpl>(parent, rect);
  if (link) link->SetLink(std::move(text), std::move(target), noAnimation);
  return link;
}

}  // namespace Options
