/*
 * Runs the saver's settings mode: a modal Settings dialog whose Options button opens a five-page
 * property sheet, all of whose pages edit the one options storage object held by Configuration.
 * SettingsPlatform hands the pages two callbacks, one for display modes and one for audio
 * availability, so a caller can replace what the machine is asked. An exception from the sheet is
 * caught in DialogProc, kept in error_, and ends the dialog. ShowSettingsDialog rethrows it once
 * DoModal has returned. The configuration is saved only when the sheet reports 1.
 */
#include "options/settings_dialog_qt.h"

#include <utility>

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "foundation/configuration.h"
#include "foundation/property_page_qt.h"
#include "foundation/resources.h"
#include "options/option_controls_qt.h"
#include "options/option_dialogs.h"
#include "options/options_pages_qt.h"
#include "sound/sound_system.h"

namespace Options {

using namespace OptionDialogs;

namespace {

constexpr char kVersion[] = "2.0.6";
constexpr uint16_t kProductName = 1;
constexpr uint16_t kSheetCaption = 8;

// When the "icons" entry is missing or its bytes do not load, the pixmap stays null and the dialog
// gets an empty icon instead of an error.
QIcon ProgramIcon() {
  const Resources::Entry* entry = Resources::Find("icons", std::to_string(kProgramIcon));
  QPixmap pixmap;
  if (entry) pixmap.loadFromData(entry->bytes, uint(entry->size));
  return QIcon(pixmap);
}

}  // namespace

SettingsPlatform DefaultSettingsPlatform() {
  // Both lambdas ask the machine when called, so every opening of the sheet enumerates the display
  // modes again.
  return {[] {
            DDraw::DisplayModeList modes;
            EnumerateDisplayModes(modes);
            return modes;
          },
          [] { return Sound::IsAudioAvailable(); }};
}

SettingsDialog::SettingsDialog(QWidget* parent, SettingsPlatform platform)
    : DialogImpl(parent, kSettingsDialog), platform_(std::move(platform)) {}

bool SettingsDialog::DialogProc(uint32_t message, Ui::WParam wparam, Ui::LParam lparam) {
  switch (message) {
    case Ui::WM_INITDIALOG:
      GetHandle()->setWindowTitle(
          QString::fromStdString(Resources::GetString(kProductName) + " " + kVersion));
      GetHandle()->setWindowIcon(ProgramIcon());
      CreateStaticPicture(GetItem(kSettingsPicture), kTitlePicture);
      return true;
    case Ui::WM_COMMAND: {
      const uint16_t id = Ui::LowWord(wparam);
      // OK and Cancel both end the dialog with 0: nothing is chosen here, because saving happens
      // inside the sheet.
      if (id == Ui::IDOK || id == Ui::IDCANCEL) EndDialog(0);
      if (id == kOptionsButton) {
        // The exception must not reach the Qt event loop, so it is stored, the dialog ends, and
        // RethrowError raises it after DoModal.
        try {
          ShowOptionsSheet(GetHandle(), platform_);
        } catch (...) {
          error_ = std::current_exception();
          EndDialog(0);
        }
      }
      return true;
    }
    default:
      return DialogImpl::DialogProc(message, wparam, lparam);
  }
}

void SettingsDialog::RethrowError() {
  // std::exchange clears error_ before the rethrow, so a second call raises nothing.
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void ShowSettingsDialog(QWidget* parent, uintptr_t foreignOwner, SettingsPlatform platform) {
  SettingsDialog dialog(parent, std::move(platform));
  dialog.SetForeignOwner(foreignOwner);
  dialog.DoModal();
  // Must follow DoModal, since error_ is set only while the dialog runs.
  dialog.RethrowError();
}

intptr_t ShowOptionsSheet(QWidget* parent, const SettingsPlatform& platform) {
  ScreenSaverOptionsStorage* options = Configuration::GetOptionsStorage();
  DropsOptionsPage rain(options);
  LightningOptionsPage lightning(options);
  // An empty callback yields an empty mode list instead of calling an empty std::function, which
  // would throw std::bad_function_call.
  DisplayOptionsPage display(options, platform.displayModes ? platform.displayModes()
                                                            : DDraw::DisplayModeList());
  SoundOptionsPage sound(options, platform.audioAvailable);
  BackgroundOptionsPage background(options);

  Ui::PropertySheetHeader header;
  header.parent = parent;
  header.caption = Resources::GetString(kSheetCaption);
  // The order of this list is the order of the sheet's tabs.
  header.pages = {rain.Describe(), lightning.Describe(), display.Describe(), sound.Describe(),
                  background.Describe()};
  const intptr_t result = Ui::PropertySheet(header);
  if (result == 1) Configuration::SaveConfiguration(true);
  return result;
}

void RunSettingsMode(uintptr_t owner) {
  // Reuses an existing application, because Qt allows only one QApplication per process.
  if (QApplication::instance()) {
    ShowSettingsDialog(nullptr, owner);
    return;
  }
  // Qt keeps references to these for the application's life.
  static int argc = 1;
  static char name[] = "pluvo-screen-saver";
  static char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  ShowSettingsDialog(nullptr, owner);
}

}  // namespace Options
