// settings_dialog_qt.h — the Settings dialog and the options sheet.
//
//   RunSettingsMode(owner)       the settings mode of the saver: a Qt application, then the
//                                Settings dialog, transient for the X window `owner` (0: none)
//   ShowSettingsDialog(parent)   the dialog: the title picture, "Options..." and "Close"; an
//                                error of the sheet (a configuration that cannot be saved)
//                                ends the dialog and is raised to the caller
//   ShowOptionsSheet(parent)     the five pages on the current options; OK saves the whole
//                                configuration to the user scope, Cancel saves nothing
//
// SettingsPlatform is what the pages ask of the machine: the display modes it offers and
// whether an audio device opens. The default asks the display device and the sound system.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>

#include "foundation/dialog_qt.h"
#include "saver/display_sdl.h"

namespace Options {

struct SettingsPlatform {
  std::function<DDraw::DisplayModeList()> displayModes;
  std::function<bool()> audioAvailable;
};
SettingsPlatform DefaultSettingsPlatform();

class SettingsDialog : public Ui::DialogImpl<SettingsDialog> {
 public:
  SettingsDialog(QWidget* parent, SettingsPlatform platform);
  bool DialogProc(uint32_t message, Ui::WParam wparam, Ui::LParam lparam) override;
  // Raises the error that ended the dialog, if one did.
  void RethrowError();

 private:
  SettingsPlatform platform_;
  std::exception_ptr error_;  // errors do not pass through Qt's event loop
};

void ShowSettingsDialog(QWidget* parent, uintptr_t foreignOwner = 0,
                        SettingsPlatform platform = DefaultSettingsPlatform());
// Returns the sheet's result: 1 after OK (the configuration saved), 0 after Cancel.
intptr_t ShowOptionsSheet(QWidget* parent, const SettingsPlatform& platform = DefaultSettingsPlatform());

// Makes the application object when there is none yet.
void RunSettingsMode(uintptr_t owner);

}  // namespace Options
