/*
 * Describes the Settings dialog and the five option pages as constant tables. Each row gives a
 * control id, its kind, its caption, and x, y, width and height in dialog units. A Placeholder row
 * only reserves a rectangle; the pages build trackbars, the colour swatch or the wind-direction
 * control over it when they initialise. Rows with kNoId are fixed labels or group boxes that no
 * page looks up, and an ampersand in a caption marks its mnemonic letter. The unnamed-namespace
 * arrays are reachable only through the DialogTemplate constants at the end, which pair each table
 * with a number, a title and a size.
 */
#include "options/option_dialogs.h"

namespace OptionDialogs {

namespace {

using Ui::ControlKind;
using Ui::kNoId;
using K = ControlKind;

// A picture area sits above the Options button, and Close carries IDOK as the default push button.
constexpr Ui::ControlTemplate kSettingsControls[] = {
    {kSettingsPicture, K::Placeholder, "", 7, 7, 133, 69},
    {kOptionsButton, K::PushButton, "Options...", 7, 115, 133, 14},
    {Ui::IDOK, K::DefPushButton, "Close", 7, 167, 133, 14},
};

// Five horizontal slider placeholders each have text labels under their two ends. The speed
// placeholder is 16 wide and 45 tall, so it becomes the vertical slider with High beside its top
// and Low beside its bottom. The 83 by 45 wind-direction placeholder is deleted and replaced by
// the direction control.
constexpr Ui::ControlTemplate kRainControls[] = {
    {kNoId, K::Label, "&Density:", 7, 7, 26, 8},
    {kDensity, K::Placeholder, "", 7, 18, 96, 10},
    {kDensityGradual, K::AutoCheckBox, "Set density &gradually", 109, 18, 96, 10},
    {kNoId, K::Label, "Low", 7, 31, 14, 8},
    {kNoId, K::Label, "High", 87, 31, 16, 8},
    {kNoId, K::Label, "Mi&nimum drop radius:", 7, 46, 67, 8},
    {kMinRadius, K::Placeholder, "", 7, 58, 96, 10},
    {kNoId, K::Label, "Ma&ximum drop radius:", 109, 46, 96, 9},
    {kMaxRadius, K::Placeholder, "", 109, 58, 96, 10},
    {kNoId, K::Label, "Small", 7, 71, 20, 8},
    {kNoId, K::Label, "Large", 78, 71, 20, 8},
    {kNoId, K::Label, "Small", 109, 71, 20, 8},
    {kNoId, K::Label, "Large", 186, 71, 20, 8},
    {kNoId, K::Label, "Wind &force:", 7, 86, 38, 8},
    {kWindForce, K::Placeholder, "", 7, 97, 198, 10},
    {kNoId, K::Label, "Weak", 7, 110, 20, 8},
    {kNoId, K::Label, "Strong", 183, 110, 22, 8},
    {kNoId, K::Label, "Overall &speed:", 7, 125, 46, 8},
    {kSpeed, K::Placeholder, "", 11, 136, 16, 45},
    {kNoId, K::Label, "High", 31, 136, 16, 8},
    {kNoId, K::Label, "Low", 31, 173, 14, 8},
    {kNoId, K::Label, "Wind direction:", 82, 125, 48, 8},
    {kWindDirection, K::Placeholder, "", 64, 136, 83, 45},
};

// The two radio buttons sit inside the Color group, and the swatch placeholder and Change button
// sit below them. The 1 sec and 30 sec end labels are fixed text; the sliders take their range
// from the storage's shortest and longest strike delay.
constexpr Ui::ControlTemplate kLightningControls[] = {
    {kCastLightning, K::AutoCheckBox, "Cast &lightning", 7, 8, 58, 10},
    {kNoId, K::GroupBox, "Color", 7, 25, 198, 75},
    {kRandomColor, K::AutoRadioButton, "Use &random color", 13, 41, 71, 10},
    {kCustomColor, K::AutoRadioButton, "Use &custom color", 13, 52, 71, 10},
    {kColorSwatch, K::Placeholder, "", 27, 68, 28, 23},
    {kChangeColor, K::PushButton, "Chan&ge...", 61, 71, 50, 14},
    {kNoId, K::Label, "Mi&nimum delay between strikes:", 7, 107, 100, 8},
    {kMinDelay, K::Placeholder, "", 7, 118, 198, 10},
    {kNoId, K::Label, "1 sec", 7, 132, 20, 8},
    {kNoId, K::Label, "30 sec", 183, 132, 22, 8},
    {kNoId, K::Label, "Ma&ximum delay between strikes:", 7, 147, 102, 8},
    {kMaxDelay, K::Placeholder, "", 7, 158, 198, 10},
    {kNoId, K::Label, "1 sec", 7, 171, 20, 8},
    {kNoId, K::Label, "30 sec", 183, 171, 22, 8},
};

// Each restart edit box has its up-down control placed right beside it, minutes at 26 and 50,
// seconds at 99 and 123. The page sets the spin ranges from storage, not from this table.
constexpr Ui::ControlTemplate kDisplayControls[] = {
    {kNoId, K::GroupBox, "Display mode", 7, 7, 198, 61},
    {kDesktopMode, K::AutoRadioButton, "Use &current mode of the desktop", 14, 22, 119, 10},
    {kThisMode, K::AutoRadioButton, "Use &this mode:", 14, 33, 63, 10},
    {kModeList, K::DropDownList, "", 26, 47, 172, 74},
    {kNoId, K::GroupBox, "Restarting:", 7, 71, 198, 50},
    {kRestart, K::AutoCheckBox, "&Restart rain after:", 14, 87, 70, 10},
    {kMinutes, K::Edit, "", 26, 101, 23, 12},
    {kMinutesSpin, K::UpDown, "Spin1", 50, 101, 11, 12},
    {kNoId, K::Label, "&minutes", 66, 101, 26, 12},
    {kSeconds, K::Edit, "", 99, 101, 23, 12},
    {kSecondsSpin, K::UpDown, "Spin1", 123, 101, 11, 12},
    {kNoId, K::Label, "&seconds", 139, 101, 27, 12},
};

// The two volume placeholders become sliders whose range is the storage volume range in
// hundredths.
constexpr Ui::ControlTemplate kSoundControls[] = {
    {kSoundEnabled, K::AutoCheckBox, "&Enabled", 8, 8, 42, 10},
    {kNoId, K::Label, "&Rain volume", 7, 25, 40, 8},
    {kRainVolume, K::Placeholder, "", 7, 36, 198, 10},
    {kNoId, K::Label, "Quiet", 7, 49, 20, 8},
    {kNoId, K::Label, "Loud", 188, 49, 17, 8},
    {kNoId, K::Label, "&Lightning volume", 7, 64, 54, 8},
    {kThunderVolume, K::Placeholder, "", 7, 76, 198, 10},
    {kNoId, K::Label, "Quiet", 7, 89, 20, 8},
    {kNoId, K::Label, "Loud", 188, 89, 17, 8},
};

// The list box is turned into a drag list by the page so entries can be reordered, and the two
// radio buttons pick the picture order.
constexpr Ui::ControlTemplate kBackgroundControls[] = {
    {kNoId, K::GroupBox, "&Background images:", 7, 7, 198, 92},
    {kPictureList, K::ListBox, "", 14, 22, 127, 70},
    {kAddPicture, K::PushButton, "&Add...", 148, 22, 50, 14},
    {kRemovePicture, K::PushButton, "&Remove", 148, 41, 50, 14},
    {kNoId, K::GroupBox, "Backgrounds are changed after each start using:", 7, 103, 198, 44},
    {kGivenOrder, K::AutoRadioButton, "&Given order", 14, 118, 50, 10},
    {kRandomOrder, K::AutoRadioButton, "Ra&ndom order", 14, 129, 61, 11},
};

}  // namespace

// All five pages share a size of 212 by 188 dialog units, while the Settings dialog is 147 wide
// and has an empty title.
const Ui::DialogTemplate kSettingsDialog = {101, "", 147, 188, kSettingsControls};
const Ui::DialogTemplate kRainPage = {118, "Rain", 212, 188, kRainControls};
const Ui::DialogTemplate kLightningPage = {131, "Lightning", 212, 188, kLightningControls};
const Ui::DialogTemplate kDisplayPage = {121, "Display", 212, 188, kDisplayControls};
const Ui::DialogTemplate kSoundPage = {144, "Sound", 212, 188, kSoundControls};
const Ui::DialogTemplate kBackgroundPage = {123, "Background", 212, 188, kBackgroundControls};

}  // namespace OptionDialogs
