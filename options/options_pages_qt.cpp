/*
 * Implements the option pages over the controls laid out in option_dialogs. OnInitDialog reads a
 * storage interface, builds trackbars over placeholder rectangles and keeps the widgets in fields.
 * CanApply and OnApply later read those same fields. Several values are converted between storage
 * and control. A maximum radius or delay is kept as a spread above the minimum, speed runs
 * inverted on its slider, and volumes are stored as floats but shown in hundredths. Button clicks
 * arrive through OnCommand as BN_CLICKED and keep dependent controls enabled or disabled. The
 * Background page also answers a registered drag-list message to reorder its list.
 */
#include "options/options_pages_qt.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>

#include "foundation/resources.h"
#include "options/option_controls_qt.h"
#include "options/option_dialogs.h"
#include "options/wind_direction.h"
#include "saver/picture.h"

namespace Options {

using namespace OptionDialogs;
using Ui::Enable;
using Ui::IsChecked;
using Ui::SetChecked;

namespace {

constexpr uint16_t kErrorCaption = 1000;
constexpr uint16_t kProductName = 1;

// x + 0.5 truncated towards zero.
int32_t Round(double x) { return int32_t(x + 0.5); }

// Text and caption both come from the string resources, and the page is the message box's parent.
void ShowError(QWidget* page, uint16_t textId) {
  Ui::MessageBox(page, Resources::GetString(textId), Resources::GetString(kErrorCaption));
}

// Only buttons are clicked, so a null or non-button widget is ignored. click() checks an auto
// radio button and emits its click, which reaches OnCommand.
void Click(QWidget* button) {
  if (auto* clickable = qobject_cast<QAbstractButton*>(button)) clickable->click();
}

// A null control is skipped, so a failed lookup or creation never crashes the focus step.
void Focus(QWidget* control) {
  if (control) control->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// [SECTION] Rain

DropsOptionsPage::DropsOptionsPage(IDropSystemOptionsStorage* options)
    : PropertyPageImpl(kRainPage, kRainIcon), options_(options) {}

void DropsOptionsPage::OnInitDialog() {
  IDropSystemOptionsStorage& o = *options_;
  const int32_t maxDensity = o.GetMaxDensity();
  // The page step and the tick spacing are a tenth of the maximum. For example, a maximum of 250
  // gives Round(25.0) = 25.
  density_ = CreateTrackbar(kDensity, o.GetMinDensity(), maxDensity, 1, Round(maxDensity * 0.1),
                            o.GetDensity(), true);
  Ui::SetTrackbarTickFrequency(density_, Round(maxDensity * 0.1));
  SetChecked(GetItem(kDensityGradual), o.IsDensityGradual());

  const int32_t smallest = o.GetSmallestDropRadius(), largest = o.GetLargestDropRadius();
  const int32_t radiusPage = Round(largest * 0.1);
  // Both radius sliders share the range smallest..largest. The max slider starts at min plus
  // spread; for example, a minimum of 3 and a spread of 4 put it at 7.
  minRadius_ = CreateTrackbar(kMinRadius, smallest, largest, 1, radiusPage, o.GetMinDropRadius(), true);
  maxRadius_ = CreateTrackbar(kMaxRadius, smallest, largest, 1, radiusPage,
                              o.GetMinDropRadius() + o.GetDropRadiusSpread(), true);

  const int32_t maxForce = o.GetMaxWindForce();
  windForce_ = CreateTrackbar(kWindForce, o.GetMinWindForce(), maxForce, 1, Round(maxForce * 0.1),
                              o.GetWindForce(), true);
  Ui::SetTrackbarTickFrequency(windForce_, Round(maxForce * 0.1));

  // The top of the vertical slider is the highest speed.
  const int32_t span = o.GetMaxSpeed() - o.GetMinSpeed();
  // The slider runs from 0 to span-1, and speed s is placed at span-1-(s-min). For example, with
  // min 1 and max 11 the span is 10, so speed 1 sits at 9 (bottom) and speed 10 at 0 (top). Ticks
  // are every Round(2.0) = 2.
  speed_ = CreateTrackbar(kSpeed, 0, span - 1, 1, Round(span * 0.1),
                          span - 1 - o.GetSpeed() + o.GetMinSpeed(), false);
  Ui::SetTrackbarTickFrequency(speed_, Round(span * 0.2));

  QWidget* placeholder = GetItem(kWindDirection);
  const Ui::Rect rect = GetItemRect(placeholder);
  // The rectangle is read before the placeholder is deleted. If the control cannot be created,
  // windDirection_ stays null, and the stored direction is neither shown nor written back.
  delete placeholder;
  windDirection_ = CreateWindDirectionControl(GetHandle(), rect);
  if (windDirection_) {
    windDirection_->SetAngle(o.GetWindDirection());
    // The direction is limited to pi/36 through 35*pi/36 radians, that is 5 to 175 degrees.
    windDirection_->SetRange(float(WindDirection::kPi / 36), float(35 * WindDirection::kPi / 36));
  }
  Focus(density_);
}

bool DropsOptionsPage::CanApply() {
  // Equal positions pass and are stored as a spread of zero.
  if (GetTrackbarPos(maxRadius_) >= GetTrackbarPos(minRadius_)) return true;
  ShowError(GetHandle(), 9);
  Focus(minRadius_);
  return false;
}

void DropsOptionsPage::OnApply() {
  IDropSystemOptionsStorage& o = *options_;
  o.SetDensity(GetTrackbarPos(density_));
  o.SetDensityGradual(IsChecked(GetItem(kDensityGradual)));
  const int32_t r1 = GetTrackbarPos(minRadius_), r2 = GetTrackbarPos(maxRadius_);
  o.SetMinDropRadius(r1);
  // The spread is r2 - r1, which is non-negative only because CanApply refused a maximum below the
  // minimum.
  o.SetDropRadiusSpread(r2 - r1);
  o.SetWindForce(GetTrackbarPos(windForce_));
  if (windDirection_) o.SetWindDirection(windDirection_->GetAngle());
  // This inverts the mapping from OnInitDialog: max-1-pos equals span-1-pos+min. For example, max
  // 11 and pos 9 give speed 1.
  o.SetSpeed(o.GetMaxSpeed() - 1 - GetTrackbarPos(speed_));
}

// [SECTION] Lightning

LightningOptionsPage::LightningOptionsPage(ILightningOptionsStorage* options)
    : PropertyPageImpl(kLightningPage, kLightningIcon), options_(options) {}

void LightningOptionsPage::OnInitDialog() {
  ILightningOptionsStorage& o = *options_;
  const int32_t shortest = o.GetShortestStrikeDelay(), longest = o.GetLongestStrikeDelay();
  const int32_t page = Round(longest * 0.1);
  // Both delay sliders share the range shortest..longest, and the max slider starts at min plus
  // spread, as with the radii.
  minDelay_ = CreateTrackbar(kMinDelay, shortest, longest, 1, page, o.GetMinStrikeDelay(), true);
  Ui::SetTrackbarTickFrequency(minDelay_, page);
  maxDelay_ = CreateTrackbar(kMaxDelay, shortest, longest, 1, page,
                             o.GetMinStrikeDelay() + o.GetStrikeDelaySpread(), true);
  Ui::SetTrackbarTickFrequency(maxDelay_, page);
  swatch_ = CreateColorPicker(GetItem(kColorSwatch));
  if (swatch_) swatch_->SetColor(o.GetLightningColor());
  SetChecked(GetItem(kCastLightning), o.IsLightningEnabled());
  // Exactly one radio button is checked: any non-zero random-colour value selects Random.
  // UpdateEnabledStates runs last so the enabled states match what was just loaded.
  SetChecked(GetItem(o.UseRandomColor() != 0 ? kRandomColor : kCustomColor), true);
  UpdateEnabledStates();
}

void LightningOptionsPage::UpdateEnabledStates() {
  const bool on = IsChecked(GetItem(kCastLightning));
  // The colour swatch and Change button are enabled only when lightning is on and Custom is
  // chosen. The radio buttons and delays follow the on/off box alone.
  const bool custom = on && IsChecked(GetItem(kCustomColor));
  Enable(GetItem(kCustomColor), on);
  Enable(GetItem(kRandomColor), on);
  Enable(GetItem(kChangeColor), custom);
  if (swatch_) Enable(swatch_->GetHandle(), custom);
  Enable(minDelay_, on);
  Enable(maxDelay_, on);
}

// Every click except Change reruns UpdateEnabledStates, which covers the on/off box and both radio
// buttons. Every click is reported as handled.
bool LightningOptionsPage::OnCommand(uint16_t notification, uint16_t id, QWidget*) {
  if (notification != Ui::BN_CLICKED) return false;
  if (id == kChangeColor) {
    if (swatch_) swatch_->PickColor();
  } else {
    UpdateEnabledStates();
  }
  return true;
}

bool LightningOptionsPage::CanApply() {
  // The order of the delays is checked only while lightning is on.
  if (!IsChecked(GetItem(kCastLightning))) return true;
  if (GetTrackbarPos(maxDelay_) >= GetTrackbarPos(minDelay_)) return true;
  ShowError(GetHandle(), 23);
  Focus(minDelay_);
  return false;
}

// The delays and the colour are written even when lightning is off, so the last edits survive
// being switched off.
void LightningOptionsPage::OnApply() {
  ILightningOptionsStorage& o = *options_;
  const int32_t d1 = GetTrackbarPos(minDelay_), d2 = GetTrackbarPos(maxDelay_);
  o.SetMinStrikeDelay(d1);
  o.SetStrikeDelaySpread(d2 - d1);
  if (swatch_) o.SetLightningColor(swatch_->GetColor());
  o.SetRandomColor(IsChecked(GetItem(kRandomColor)) ? 1 : 0);
  o.SetLightningEnabled(IsChecked(GetItem(kCastLightning)));
}

// [SECTION] Display

DisplayOptionsPage::DisplayOptionsPage(IDisplayOptionsStorage* options, DDraw::DisplayModeList modes)
    : PropertyPageImpl(kDisplayPage, kDisplayIcon), options_(options), modes_(std::move(modes)) {
  // Passing b's key before a's makes the order descending. For example, 1920x1080 comes ahead of
  // 1280x1024 because 1920 > 1280, and stable_sort keeps ties in enumeration order.
  std::stable_sort(modes_.begin(), modes_.end(), [](const auto& a, const auto& b) {
    const int32_t left[] = {a->GetWidth(), a->GetHeight(), a->GetBitsPerPixel(), a->GetRefreshRate()};
    const int32_t right[] = {b->GetWidth(), b->GetHeight(), b->GetBitsPerPixel(), b->GetRefreshRate()};
    return std::lexicographical_compare(std::begin(right), std::end(right), std::begin(left),
                                        std::end(left));
  });
}

void DisplayOptionsPage::OnInitDialog() {
  IDisplayOptionsStorage& o = *options_;
  modeList_ = qobject_cast<QComboBox*>(GetItem(kModeList));
  // The click also enables or disables the list through OnCommand.
  Click(GetItem(o.UseDesktopMode() ? kDesktopMode : kThisMode));

  int32_t width = 0, height = 0, bitsPerPixel = 0, refreshRate = 0;
  o.GetDisplayMode(width, height, bitsPerPixel, refreshRate);
  int selection = -1;
  for (const auto& mode : modes_) {
    // Each item's data holds a raw pointer into modes_. The pointer stays usable only while
    // modes_, owned by this page, is left unchanged.
    modeList_->addItem(QString::fromStdString(
                           DisplayModeLabel(mode->GetWidth(), mode->GetHeight(), mode->GetBitsPerPixel())),
                       QVariant::fromValue(reinterpret_cast<quintptr>(mode.get())));
    // Refresh rate is ignored, so the last mode matching width, height and depth wins. For
    // example, with 1024x768x32 at 85 and at 60 the descending sort puts 60 second, so that row is
    // selected. With no match the selection is -1 and nothing is selected.
    if (mode->GetWidth() == width && mode->GetHeight() == height &&
        mode->GetBitsPerPixel() == bitsPerPixel) {
      selection = modeList_->count() - 1;
    }
  }
  modeList_->setCurrentIndex(selection);

  if (o.IsRestartEnabled()) {
    SetChecked(GetItem(kRestart), true);
  } else {
    for (uint16_t id : {kMinutes, kMinutesSpin, kSeconds, kSecondsSpin}) Enable(GetItem(id), false);
  }
  // The same lower and upper variables are reused for the minutes range, then refilled for the
  // seconds range.
  int32_t lower = 0, upper = 0;
  Ui::SetUpDownPos(GetItem(kMinutesSpin), o.GetRestartMinutes());
  o.GetRestartMinutesRange(lower, upper);
  Ui::SetUpDownRange(GetItem(kMinutesSpin), lower, upper);
  Ui::SetUpDownPos(GetItem(kSecondsSpin), o.GetRestartSeconds());
  o.GetRestartSecondsRange(lower, upper);
  Ui::SetUpDownRange(GetItem(kSecondsSpin), lower, upper);
}

bool DisplayOptionsPage::OnCommand(uint16_t notification, uint16_t id, QWidget*) {
  if (notification != Ui::BN_CLICKED) return false;
  if (id == kDesktopMode || id == kThisMode) {
    // The list is enabled only for the explicit-mode button. GetItem covers a click that arrives
    // before modeList_ is set.
    Enable(modeList_ ? modeList_ : GetItem(kModeList), id == kThisMode);
    return true;
  }
  if (id == kRestart) {
    const bool on = IsChecked(GetItem(kRestart));
    for (uint16_t control : {kMinutes, kMinutesSpin, kSeconds, kSecondsSpin}) Enable(GetItem(control), on);
    return true;
  }
  return false;
}

bool DisplayOptionsPage::CanApply() {
  bool ok = false;
  // Both fields must parse as integers even while restarting is off; the range is not checked
  // here. The checks run in order: minutes, seconds, then the mode.
  Ui::GetItemInt(GetItem(kMinutes), &ok);
  if (!ok) {
    ShowError(GetHandle(), 10);
    Focus(GetItem(kMinutes));
    return false;
  }
  Ui::GetItemInt(GetItem(kSeconds), &ok);
  if (!ok) {
    ShowError(GetHandle(), 11);
    Focus(GetItem(kSeconds));
    return false;
  }
  if (IsChecked(GetItem(kThisMode)) && modeList_->currentIndex() < 0) {
    ShowError(GetHandle(), 12);
    Focus(modeList_);
    return false;
  }
  return true;
}

void DisplayOptionsPage::OnApply() {
  IDisplayOptionsStorage& o = *options_;
  o.SetUseDesktopMode(IsChecked(GetItem(kDesktopMode)));
  if (IsChecked(GetItem(kThisMode))) {
    // CanApply ensured an item is selected whenever this branch runs, so the item's data holds a
    // descriptor pointer stored in OnInitDialog.
    auto* mode = reinterpret_cast<DDraw::DisplayModeDescriptor*>(
        modeList_->currentData().value<quintptr>());
    o.SetDisplayMode(mode->GetWidth(), mode->GetHeight(), mode->GetBitsPerPixel(),
                     mode->GetRefreshRate());
  }
  o.SetRestartEnabled(IsChecked(GetItem(kRestart)));
  bool ok = false;
  // The ok flags are not consulted here because CanApply already checked both fields.
  o.SetRestartMinutes(int32_t(Ui::GetItemInt(GetItem(kMinutes), &ok)));
  o.SetRestartSeconds(int32_t(Ui::GetItemInt(GetItem(kSeconds), &ok)));
}

// [SECTION] Sound

SoundOptionsPage::SoundOptionsPage(ISoundOptionsStorage* options, std::function<bool()> audioAvailable)
    : PropertyPageImpl(kSoundPage, kSoundIcon), options_(options),
      audioAvailable_(std::move(audioAvailable)) {}

void SoundOptionsPage::OnInitDialog() {
  ISoundOptionsStorage& o = *options_;
  // Volumes are scaled by 100 and truncated. For example, 0.567 becomes 56, so Apply writes back
  // 0.56.
  const int32_t lo = int32_t(o.GetMinVolume() * 100), hi = int32_t(o.GetMaxVolume() * 100);
  const int32_t page = Round(hi * 0.1);
  rainVolume_ = CreateTrackbar(kRainVolume, lo, hi, 1, page, int32_t(o.GetRainVolume() * 100), true);
  Ui::SetTrackbarTickFrequency(rainVolume_, page);
  thunderVolume_ = CreateTrackbar(kThunderVolume, lo, hi, 1, page,
                                  int32_t(o.GetLightningVolume() * 100), true);
  Ui::SetTrackbarTickFrequency(thunderVolume_, page);
  SetChecked(GetItem(kSoundEnabled), o.IsSoundEnabled());
  // An empty function counts as audio being available. When audio is unavailable, the box is
  // cleared and disabled, so OnApply stores sound as off.
  if (audioAvailable_ && !audioAvailable_()) {
    SetChecked(GetItem(kSoundEnabled), false);
    Enable(GetItem(kSoundEnabled), false);
  }
}

void SoundOptionsPage::OnApply() {
  ISoundOptionsStorage& o = *options_;
  o.SetRainVolume(float(GetTrackbarPos(rainVolume_) * 0.01));
  o.SetLightningVolume(float(GetTrackbarPos(thunderVolume_) * 0.01));
  o.SetSoundEnabled(IsChecked(GetItem(kSoundEnabled)));
}

// [SECTION] Background

namespace {

// Item text shows only the file name, while this role holds the full path bytes.
constexpr int kPathRole = Qt::UserRole;

std::string NameOf(const std::string& path) {
  // Only '/' separates parts of the path. For example, "a/b/c.bmp" gives "c.bmp", a path with no
  // slash is returned whole, and a trailing slash gives "".
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

BackgroundOptionsPage::BackgroundOptionsPage(IBackgroundOptionsStorage* options)
    : PropertyPageImpl(kBackgroundPage, kBackgroundIcon), options_(options),
      dragListMessage_(Ui::RegisterWindowMessage(Ui::kDragListMessageName)) {}

intptr_t BackgroundOptionsPage::HandleMessage(uint32_t message, Ui::WParam wparam,
                                              Ui::LParam lparam, uint8_t& result) {
  // A registered drag-list message with a non-zero lparam is read as a DragListInfo pointer and
  // its result returned directly. Every other message goes to the base class.
  if (message == dragListMessage_ && lparam) {
    return OnDragList(*reinterpret_cast<const Ui::DragListInfo*>(lparam));
  }
  return PropertyPageImpl::HandleMessage(message, wparam, lparam, result);
}

void BackgroundOptionsPage::OnInitDialog() {
  list_ = qobject_cast<QListWidget*>(GetItem(kPictureList));
  Ui::MakeDragList(list_);
  for (const std::string& path : options_->GetPictures()) AppendPicture(path);
  // Order 0 checks Given, and any other value checks Random.
  SetChecked(GetItem(options_->GetPictureOrder() == 0 ? kGivenOrder : kRandomOrder), true);
}

void BackgroundOptionsPage::AppendPicture(const std::string& path) {
  // The label is decoded for display, but the raw bytes in kPathRole are what OnApply writes back,
  // so the stored path round-trips unchanged.
  auto* item = new QListWidgetItem(QFile::decodeName(QByteArray::fromStdString(NameOf(path))));
  // The full path as the file system spells it, whatever its encoding.
  item->setData(kPathRole, QByteArray::fromStdString(path));
  list_->addItem(item);
}

bool BackgroundOptionsPage::OnCommand(uint16_t notification, uint16_t id, QWidget*) {
  if (notification != Ui::BN_CLICKED) return false;
  if (id == kAddPicture) {
    AddPicture();
    return true;
  }
  if (id == kRemovePicture) {
    RemovePicture();
    return true;
  }
  return false;
}

void BackgroundOptionsPage::AddPicture() {
  const QString filter =
      QString::fromStdString(Resources::GetString(13)) + QStringLiteral(" (*.bmp *.jpg)");
  const QString chosen = QFileDialog::getOpenFileName(GetHandle(), QString(), QString(), filter);
  if (chosen.isEmpty()) return;
  // encodeName turns the chosen name into file-system bytes, the same form that AppendPicture and
  // OnApply keep.
  const std::string path = QFile::encodeName(chosen).toStdString();
  if (!IsSupportedPicture(path)) {
    std::string text = Resources::GetString(14);
    // Only the first "%s" in the message is replaced by the path.
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
    Ui::MessageBox(GetHandle(), text, Resources::GetString(kProductName));
    return;
  }
  AppendPicture(path);
}

void BackgroundOptionsPage::RemovePicture() {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return;
  // Only the first selected item is removed. takeItem detaches it from the list and delete frees
  // it.
  delete list_->takeItem(list_->row(selected.front()));
}

intptr_t BackgroundOptionsPage::OnDragList(const Ui::DragListInfo& info) {
  switch (info.notification) {
    case Ui::DL_BEGINDRAG:
      // Returning 1 lets the drag start, and that happens only when the list has entries. The
      // source row can still be -1 if the cursor is over no item.
      if (list_->count() == 0) return 0;
      dragSource_ = Ui::LBItemFromPt(list_, info.cursor, false);
      return 1;
    case Ui::DL_DRAGGING:
      Ui::DrawInsert(GetHandle(), list_, Ui::LBItemFromPt(list_, info.cursor, true));
      return 0;
    case Ui::DL_DROPPED: {
      Ui::DrawInsert(GetHandle(), list_, -1);
      const int target = Ui::LBItemFromPt(list_, info.cursor, false);
      const int source = dragSource_;
      dragSource_ = -1;
      if (target < 0 || source < 0 || target == source) return 0;
      // The clone is inserted at the target, then the original is removed; its row shifts down by
      // one when the target lies above it. For example, with A B C D and D dropped on B, the list
      // becomes A D B C. With A dropped on C, it becomes B A C D. Either way the moved item lands
      // just before the item it was dropped on.
      QListWidgetItem* moved = list_->item(source)->clone();
      list_->insertItem(target, moved);
      delete list_->takeItem(target < source ? source + 1 : source);
      list_->setCurrentItem(moved);
      return 0;
    }
    case Ui::DL_CANCELDRAG:
      Ui::DrawInsert(GetHandle(), list_, -1);
      dragSource_ = -1;
      return 0;
    default:
      return 0;
  }
}

void BackgroundOptionsPage::OnApply() {
  PictureList pictures;
  for (int i = 0; i < list_->count(); ++i) {
    // Paths are written in the list's current order, including any reordering by drag and drop.
    pictures.push_back(list_->item(i)->data(kPathRole).toByteArray().toStdString());
  }
  options_->SetPictures(pictures);
  // Given order is stored as 0, and Random as 1.
  options_->SetPictureOrder(IsChecked(GetItem(kGivenOrder)) ? 0 : 1);
}

}  // namespace Options
