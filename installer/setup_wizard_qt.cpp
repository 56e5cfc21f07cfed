/*
 * Builds the installer's pages from control templates and runs them in order: welcome, license and
 * options as modal dialogs, then a modeless progress page while RunInstallationSteps works, then
 * the finish page. Each page's DialogProc fills or creates its controls on WM_INITDIALOG, ends the
 * dialog with the pressed button's id on WM_COMMAND, and passes everything else to DialogBase. The
 * choices live in one static InstallOptions that OptionsPage reads and writes and that
 * InstallerMain hands to the steps. A refusal on any of the first three pages returns before any
 * step runs.
 */
#include "installer/setup_wizard_qt.h"

#include <algorithm>
#include <exception>
#include <string>

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "foundation/resources.h"
#include "installer/installation.h"
#include "platform/process_start.h"

namespace Installer {

// [SECTION] Pages

namespace {

using Ui::ControlKind;
using Ui::ControlTemplate;
using Ui::IDCANCEL;
using Ui::IDOK;
using Ui::kNoId;

// A separator shared by every page, drawn above the button row.
constexpr ControlTemplate kLine{kNoId, ControlKind::EtchedLine, "", 7, 172, 253, 1};

// The placeholder only reserves a rectangle, and CreateSupportLink puts the link there.
constexpr ControlTemplate kWelcomeControls[] = {
    {IDOK, ControlKind::DefPushButton, "OK", 154, 181, 50, 14},
    {IDCANCEL, ControlKind::PushButton, "Cancel", 210, 181, 50, 14},
    {kNoId, ControlKind::WrappedLabel,
     "This will install \"Pluvo Screen Saver\" on your computer.\n\nYou can choose not to install the "
     "program by clicking Cancel and exiting installation.",
     97, 7, 163, 43},
    {kNoId, ControlKind::WrappedLabel,
     "If you have problems installing this screen saver you can ask our technical support team for "
     "assistance using this e-mail:",
     97, 57, 163, 25},
    {kLinkPlaceholderId, ControlKind::Placeholder, "", 119, 89, 118, 13},
    kLine,
    {kPictureId, ControlKind::Bitmap, "102", 7, 7, 81, 160},
};

constexpr ControlTemplate kLicenseControls[] = {
    {kNoId, ControlKind::WrappedLabel,
     "Please read the following important information before continuing. Use the scroll bar or use "
     "the Page Down key to view the rest of the text.",
     7, 7, 253, 17},
    {kLicenseTextId, ControlKind::TextView, "", 7, 28, 253, 112},
    {kNoId, ControlKind::WrappedLabel,
     "Do you accept all the terms of the preceding License Agreement? If you choose No, installation "
     "will be aborted. To install Pluvo Screen Saver, you must accept this agreement.",
     7, 142, 253, 25},
    {IDOK, ControlKind::DefPushButton, "Yes", 154, 181, 50, 14},
    {IDCANCEL, ControlKind::PushButton, "No", 210, 181, 50, 14},
    kLine,
};

constexpr ControlTemplate kOptionsControls[] = {
    {IDOK, ControlKind::DefPushButton, "Next  >", 154, 181, 50, 14},
    {IDCANCEL, ControlKind::PushButton, "Cancel", 210, 181, 50, 14},
    {kNoId, ControlKind::WrappedLabel,
     "The installation program can perform additional steps to allow you to access the installed "
     "program easily. You can uncheck these steps if you don't need them.",
     97, 5, 163, 32},
    {kProgramIconsId, ControlKind::AutoCheckBox, "Create program icons", 97, 67, 84, 10},
    {kDesktopShortcutId, ControlKind::AutoCheckBox, "Create desktop shortcut", 97, 81, 91, 10},
    {kSetAsDefaultId, ControlKind::AutoCheckBox, "Set Pluvo Screen Saver as default", 97, 94, 125, 10},
    kLine,
    {kPictureId, ControlKind::Bitmap, "102", 7, 5, 81, 162},
};

// At init a progress bar takes the placeholder's place, and both buttons are disabled.
constexpr ControlTemplate kProgressControls[] = {
    {IDOK, ControlKind::DefPushButton, "OK", 154, 181, 50, 14},
    {IDCANCEL, ControlKind::PushButton, "Cancel", 210, 181, 50, 14},
    {kNoId, ControlKind::WrappedLabel,
     "Please wait while installation program copies all files required.", 97, 5, 163, 16},
    {kProgressId, ControlKind::Placeholder, "", 97, 28, 163, 14},
    kLine,
    {kPictureId, ControlKind::Bitmap, "102", 7, 5, 81, 160},
};

// There is no Cancel button here; Finish sits where Cancel stands on the other pages.
constexpr ControlTemplate kFinishControls[] = {
    {IDOK, ControlKind::DefPushButton, "Finish", 210, 181, 50, 14},
    {kNoId, ControlKind::WrappedLabel,
     "Pluvo Screen Saver installation completed successfully. Click Finish to close the "
     "installation program.",
     97, 5, 163, 24},
    {kShowReadMeId, ControlKind::AutoCheckBox, "Show Read Me file", 97, 81, 76, 10},
    kLine,
    {kPictureId, ControlKind::Bitmap, "102", 7, 5, 81, 162},
};

constexpr char kCaption[] = "Pluvo Screen Saver Installation";

// The control id is the low word of wparam, and any other id, such as a checkbox, is not a button
// command.
bool IsButtonCommand(Ui::WParam wparam) {
  const uint16_t id = Ui::LowWord(wparam);
  return id == IDOK || id == IDCANCEL;
}

// The support address as a link: a click hands "mailto:" and the address to the desktop.
void CreateSupportLink(QWidget* page, const Ui::Rect& rect) {
  auto* link = new QLabel(page);
  // %1 fills both the href and the shown text with the support address.
  link->setText(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(QString::fromLatin1(kSupportEmail)));
  link->setTextFormat(Qt::RichText);
  link->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QFont font = link->font();
  font.setBold(true);
  link->setFont(font);
  link->setCursor(Qt::PointingHandCursor);
  QObject::connect(link, &QLabel::linkActivated, link,
                   [](const QString& target) { Platform::OpenInDesktop(target.toStdString()); });
  // Centred on its place, as wide as the address needs.
  QRect place = Ui::ToQRect(rect);
  // For example, a place 100 pixels wide with a 150-pixel hint gives width 150 and a left edge 75
  // pixels left of the place's centre.
  const int width = std::max(place.width(), link->sizeHint().width());
  link->setGeometry(place.center().x() - width / 2, place.top(), width, std::max(place.height(), link->sizeHint().height()));
  link->show();
}

}  // namespace

const Ui::DialogTemplate kWelcomePage = {105, kCaption, 267, 202, kWelcomeControls};
const Ui::DialogTemplate kLicensePage = {106, "License Agreement", 267, 202, kLicenseControls};
const Ui::DialogTemplate kOptionsPage = {108, kCaption, 267, 202, kOptionsControls};
const Ui::DialogTemplate kProgressPage = {114, kCaption, 267, 202, kProgressControls};
const Ui::DialogTemplate kFinishPage = {115, kCaption, 267, 202, kFinishControls};

// One options object for the whole run: its defaults, all true, set the boxes' first state, and
// OptionsPage stores the choices back into it.
InstallOptions& GetInstallOptions() {
  static InstallOptions options;
  return options;
}

bool WelcomePage::DialogProc(uint32_t message, Ui::WParam wparam, Ui::LParam lparam) {
  if (message == Ui::WM_INITDIALOG) {
    CreateSupportLink(GetHandle(), GetItemRect(GetItem(kLinkPlaceholderId)));
    return true;
  }
  if (message == Ui::WM_COMMAND && Ui::LowWord(wparam) == IDOK) {
    // Without write access, the person may continue anyway or cancel; when access is there, OK
    // goes on without asking.
    if (!HasMachineWriteAccess() &&
        !Ui::AskYesNo(GetHandle(), Resources::GetString(kNoAccessQuestionString),
                      Resources::GetString(kCaptionString), Ui::MessageIcon::Warning)) {
      EndDialog(IDCANCEL);
    } else {
      EndDialog(IDOK);
    }
    return true;
  }
  if (message == Ui::WM_COMMAND && Ui::LowWord(wparam) == IDCANCEL) {
    EndDialog(IDCANCEL);
    return true;
  }
  return DialogBase::DialogProc(message, wparam, lparam);
}

bool LicensePage::DialogProc(uint32_t message, Ui::WParam wparam, Ui::LParam lparam) {
  if (message == Ui::WM_INITDIALOG) {
    // If the license cannot be loaded, a box says so but the page still opens and can still be
    // answered.
    try {
      const std::string text(reinterpret_cast<const char*>(Resources::GetData(kLicenseResource)),
                             Resources::GetDataSize(kLicenseResource));
      QWidget* view = GetItem(kLicenseTextId);
      Ui::SetItemText(view, text);
      view->setFocus();
      // Moves the caret to the start so the text shows from its top.
      if (auto* edit = qobject_cast<QPlainTextEdit*>(view)) edit->moveCursor(QTextCursor::Start);
    } catch (const std::exception& error) {
      Ui::MessageBox(nullptr, error.what(), Resources::GetString(kCaptionString), Ui::MessageIcon::Error);
    }
    return true;
  }
  if (message == Ui::WM_COMMAND && IsButtonCommand(wparam)) {
    EndDialog(Ui::LowWord(wparam));
    return true;
  }
  return DialogBase::DialogProc(message, wparam, lparam);
}

bool OptionsPage::DialogProc(uint32_t message, Ui::WParam wparam, Ui::LParam lparam) {
  InstallOptions& options = GetInstallOptions();
  if (message == Ui::WM_INITDIALOG) {
    Ui::SetChecked(GetItem(kProgramIconsId), options.createProgramIcons);
    Ui::SetChecked(GetItem(kDesktopShortcutId), options.createDesktopShortcut);
    Ui::SetChecked(GetItem(kSetAsDefaultId), options.setAsDefault);
    return true;
  }
  // The choices are saved on either button, but Cancel ends the wizard, so the steps only ever use
  // what was saved on OK.
  if (message == Ui::WM_COMMAND && IsButtonCommand(wparam)) {
    options.createProgramIcons = Ui::IsChecked(GetItem(kProgramIconsId));
    options.createDesktopShortcut = Ui::IsChecked(GetItem(kDesktopShortcutId));
    options.setAsDefault = Ui::IsChecked(GetItem(kSetAsDefaultId));
    EndDialog(Ui::LowWord(wparam));
    return true;
  }
  return DialogBase::DialogProc(message, wparam, lparam);
}

bool ProgressPage::DialogProc(uint32_t message, Ui::WParam wparam, Ui::LParam lparam) {
  if (message == Ui::WM_INITDIALOG) {
    Ui::Enable(GetItem(IDOK), false);
    Ui::Enable(GetItem(IDCANCEL), false);
    // The placeholder gives its place to the bar.
    QWidget* placeholder = GetItem(kProgressId);
    const Ui::Rect rect = GetItemRect(placeholder);
    // The rectangle is read before the placeholder is deleted.
    delete placeholder;
    bar_ = new QProgressBar(GetHandle());
    bar_->setGeometry(Ui::ToQRect(rect));
    // One unit for each stepDone call, so the bar is full after step 14.
    bar_->setRange(0, kInstallationStepCount);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->show();
    return true;
  }
  return DialogBase::DialogProc(message, wparam, lparam);
}

void ProgressPage::StepIt() {
  if (!bar_) return;
  // Clamped at the maximum, so extra calls leave the bar full.
  bar_->setValue(std::min(bar_->value() + 1, bar_->maximum()));
  // The steps run without returning to the event loop: the page is painted here, and the
  // person's input waits until they are done.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool FinishPage::DialogProc(uint32_t message, Ui::WParam wparam, Ui::LParam lparam) {
  if (message == Ui::WM_INITDIALOG) return true;
  if (message == Ui::WM_COMMAND && IsButtonCommand(wparam)) {
    // Kept on the page so InstallerMain can read it after DoModal returns.
    showReadMe_ = Ui::IsChecked(GetItem(kShowReadMeId));
    EndDialog(Ui::LowWord(wparam));
    return true;
  }
  return DialogBase::DialogProc(message, wparam, lparam);
}

// [SECTION] Flow

namespace {

template <class Page>
bool Accepted() {
  // Each page object lives only for its own modal run, and any result other than IDOK counts as a
  // refusal.
  Page page;
  return page.DoModal() == IDOK;
}

void ShowFailure(const std::string& text) {
  Ui::MessageBox(nullptr, text, Resources::GetString(kCaptionString), Ui::MessageIcon::Error);
}

}  // namespace

int InstallerMain() {
  // Must come first so every string offset resolves against the installer's base.
  SetStringBase(kInstallerStringBase);
  if (!Accepted<WelcomePage>() || !Accepted<LicensePage>() || !Accepted<OptionsPage>()) return 0;

  try {
    ProgressPage progress;
    // Modeless, so the steps run on this thread while the page stays on screen and StepIt repaints
    // it.
    progress.CreateModeless();
    RunInstallationSteps(GetInstallOptions(), [&progress] { progress.StepIt(); });
    // Skipped when a step throws; the failure box follows instead.
    progress.DestroyModeless();
  } catch (const std::exception& error) {
    ShowFailure(error.what());
    return 0;
  } catch (...) {
    // Exceptions not derived from std::exception get the generic problem text.
    ShowFailure(Resources::GetString(kUnknownProblemString));
    return 0;
  }

  FinishPage finish;
  finish.DoModal();
  // The Read Me opens through the desktop's opener after the finish page has closed.
  if (finish.ShowReadMe()) Platform::OpenInDesktop(GetReadMePath());
  return 0;
}

}  // namespace Installer
