// option_dialogs.h — the Settings dialog and the five option pages, as data.
//
// Positions and sizes are in dialog units (foundation/dialog_template.h). The control ids are
// the ones the pages look their controls up by.
#pragma once

#include <cstdint>

#include "foundation/dialog_template.h"

namespace OptionDialogs {

// Settings dialog.
inline constexpr uint16_t kSettingsPicture = 1010;
inline constexpr uint16_t kOptionsButton = 1007;
// Rain page.
inline constexpr uint16_t kDensity = 1016;
inline constexpr uint16_t kDensityGradual = 1033;
inline constexpr uint16_t kMinRadius = 1012;
inline constexpr uint16_t kMaxRadius = 1013;
inline constexpr uint16_t kWindForce = 1014;
inline constexpr uint16_t kSpeed = 1034;
inline constexpr uint16_t kWindDirection = 1015;
// Lightning page.
inline constexpr uint16_t kCastLightning = 1044;
inline constexpr uint16_t kRandomColor = 1042;
inline constexpr uint16_t kCustomColor = 1041;
inline constexpr uint16_t kColorSwatch = 1045;
inline constexpr uint16_t kChangeColor = 1036;
inline constexpr uint16_t kMinDelay = 1046;
inline constexpr uint16_t kMaxDelay = 1047;
// Display page.
inline constexpr uint16_t kDesktopMode = 1018;
inline constexpr uint16_t kThisMode = 1019;
inline constexpr uint16_t kModeList = 1020;
inline constexpr uint16_t kRestart = 1021;
inline constexpr uint16_t kMinutes = 1022;
inline constexpr uint16_t kMinutesSpin = 1023;
inline constexpr uint16_t kSeconds = 1024;
inline constexpr uint16_t kSecondsSpin = 1025;
// Sound page.
inline constexpr uint16_t kSoundEnabled = 1051;
inline constexpr uint16_t kRainVolume = 1052;
inline constexpr uint16_t kThunderVolume = 1053;
// Background page.
inline constexpr uint16_t kPictureList = 1024;
inline constexpr uint16_t kAddPicture = 1027;
inline constexpr uint16_t kRemovePicture = 1030;
inline constexpr uint16_t kGivenOrder = 1025;
inline constexpr uint16_t kRandomOrder = 1026;

// Resource ids of the tab icons, the dialog's icon and its picture.
inline constexpr uint16_t kRainIcon = 120;
inline constexpr uint16_t kDisplayIcon = 122;
inline constexpr uint16_t kBackgroundIcon = 124;
inline constexpr uint16_t kLightningIcon = 132;
inline constexpr uint16_t kSoundIcon = 146;
inline constexpr uint16_t kProgramIcon = 100;
inline constexpr uint16_t kTitlePicture = 104;

extern const Ui::DialogTemplate kSettingsDialog;   // 101
extern const Ui::DialogTemplate kRainPage;         // 118
extern const Ui::DialogTemplate kLightningPage;    // 131
extern const Ui::DialogTemplate kDisplayPage;      // 121
extern const Ui::DialogTemplate kSoundPage;        // 144
extern const Ui::DialogTemplate kBackgroundPage;   // 123

}  // namespace OptionDialogs
