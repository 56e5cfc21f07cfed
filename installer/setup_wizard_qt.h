// setup_wizard_qt.h — the installer's pages on Qt Widgets and the program's flow.
//
// [SECTION] Pages   welcome (105), licence agreement (106), options (108), progress (114),
//                   finish (115): dialog tables as data, each page a DialogImpl with its
//                   procedure. Every page but the licence shows bitmap 102 at its left.
// [SECTION] Flow    InstallerMain: the three modal pages (Cancel or No on any ends the program
//                   with nothing changed), the installation steps under the modeless progress
//                   page with its bar advancing after each, then the finish page, which may open
//                   ReadMe.txt. An error ends the steps and is shown with caption string 5.
//
// The option flags are process-wide and all set at start; the options page keeps them.
#pragma once

#include <cstdint>

#include "foundation/dialog_qt.h"
#include "installer/installation_steps.h"

class QProgressBar;

namespace Installer {

// Installer strings.
inline constexpr uint16_t kNoAccessQuestionString = 4;
inline constexpr uint16_t kCaptionString = 5;
inline constexpr uint16_t kUnknownProblemString = 1001;
inline constexpr uint16_t kInstallerStringBase = 1100;

// Control ids.
inline constexpr uint16_t kPictureId = 1002;
inline constexpr uint16_t kLinkPlaceholderId = 1007;
inline constexpr uint16_t kLicenseTextId = 1005;
inline constexpr uint16_t kProgramIconsId = 1000;
inline constexpr uint16_t kDesktopShortcutId = 1007;
inline constexpr uint16_t kSetAsDefaultId = 1008;
inline constexpr uint16_t kProgressId = 1008;
inline constexpr uint16_t kShowReadMeId = 1009;

extern const Ui::DialogTemplate kWelcomePage, kLicensePage, kOptionsPage, kProgressPage, kFinishPage;

InstallOptions& GetInstallOptions();

class WelcomePage : public Ui::DialogImpl<WelcomePage> {
 public:
  WelcomePage() : DialogImpl(nullptr, kWelcomePage) {}
  bool DialogProc(uint32_t message, Ui::WParam wparam, Ui::LParam lparam) override;
};

class LicensePage : public Ui::DialogImpl<LicensePage> {
 public:
  LicensePage() : DialogImpl(nullptr, kLicensePage) {}
  bool DialogProc(uint32_t message, Ui::WParam wparam, Ui::LParam lparam) override;
};

class OptionsPage : public Ui::DialogImpl<OptionsPage> {
 public:
  OptionsPage() : DialogImpl(nullptr, kOptionsPage) {}
  bool DialogProc(uint32_t message, Ui::WParam wparam, Ui::LParam lparam) override;
};

class ProgressPage : public Ui::DialogImpl<ProgressPage> {
 public:
  ProgressPage() : DialogImpl(nullptr, kProgressPage) {}
  bool DialogProc(uint32_t message, Ui::WParam wparam, Ui::LParam lparam) override;
  void StepIt();  // one step further, painted at once
  QProgressBar* GetBar() const { return bar_; }

 private:
  QProgressBar* bar_ = nullptr;
};

class FinishPage : public Ui::DialogImpl<FinishPage> {
 public:
  FinishPage() : DialogImpl(nullptr, kFinishPage) {}
  bool DialogProc(uint32_t message, Ui::WParam wparam, Ui::LParam lparam) override;
  bool ShowReadMe() const { return showReadMe_; }

 private:
  bool showReadMe_ = false;
};

// The program: the pages and the steps. Needs the application object; returns 0.
int InstallerMain();

}  // namespace Installer
