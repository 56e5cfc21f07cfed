// The installer driven through its pages (offscreen) in a temporary home, as a person would.
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "foundation/configuration.h"
#include "foundation/resources.h"
#include "installer/installation.h"
#include "installer/setup_wizard_qt.h"
#include "tests/foundation/modal_script.h"
#include "tests/support/desktop_home.h"

namespace {

namespace fs = std::filesystem;
using Installer::Scope;

// The page a modal window is, by the dialog object that owns it.
template <class Page>
bool Is(QWidget* window) {
  // True only when the page class has a live instance whose handle is this window, so a modal step
  // can tell which page is showing before it acts.
  return Page::Instance() && Page::Instance()->GetHandle() == window;
}

// Presses a dialog button by its control id. The click is queued with a zero-delay timer, so it
// runs from the event loop after the calling step has returned, not inside it. ASSERT_NE leaves
// this helper early when no button has that id, so nothing is queued then.
void Click(QWidget* window, uint16_t id) {
  auto* button = qobject_cast<QAbstractButton*>(Ui::GetDlgItem(window, id));
  ASSERT_NE(button, nullptr) << id;
  QTimer::singleShot(0, button, [button] { button->click(); });
}

// Answers one page: checks it is the expected one, sets the check boxes, presses `button`.
template <class Page>
ModalScript::Step Answer(uint16_t button, std::vector<std::pair<uint16_t, bool>> checks = {}) {
  // Returns false for any window that is not this page, reporting it as not this step's. Otherwise
  // it sets each listed check box to its given state before queueing the press, so the page reads
  // the boxes when the button acts.
  return [button, checks](QWidget* window) {
    if (!Is<Page>(window)) return false;
    for (const auto& [id, checked] : checks) Ui::SetChecked(Ui::GetDlgItem(window, id), checked);
    Click(window, button);
    return true;
  };
}

// Fixture for every wizard test. The installer's scope, options and string base are process-wide
// state, so each test starts them afresh.
class SetupWizard : public testing::Test {
 protected:
  void SetUp() override {
    Installer::SetScope(Scope::User);
    // The options page keeps its choices in this shared object from one run to the next, so an
    // earlier test's choices would leak in without this reset.
    Installer::GetInstallOptions() = {};
    Installer::SetStringBase(1100);
    // The Desktop folder exists before any run, which is why it is still listed, empty, when no
    // desktop shortcut is made.
    fs::create_directories(home_.Path("home/Desktop"));
  }

  // Runs the whole program with the pages answered in order; Finish with "Show Read Me" as given.
  void Install(std::vector<std::pair<uint16_t, bool>> options = {}, bool showReadMe = false) {
    // Answers Welcome, License, Options and Finish in that order, each with OK. The program must
    // return 0 and use every scripted step.
    ModalScript script;
    script.Then(Answer<Installer::WelcomePage>(Ui::IDOK))
        .Then(Answer<Installer::LicensePage>(Ui::IDOK))
        .Then(Answer<Installer::OptionsPage>(Ui::IDOK, options))
        .Then(Answer<Installer::FinishPage>(Ui::IDOK, {{Installer::kShowReadMeId, showReadMe}}));
    EXPECT_EQ(Installer::InstallerMain(), 0);
    EXPECT_TRUE(script.Done());
  }

  // Reads a value of the uninstall key under the given root as raw bytes, any terminating NUL
  // included. It returns "<no key>" when the key cannot be opened, which lets tests check that
  // nothing was registered.
  std::string Value(Registry::Root root, const char* name) {
    Registry::Key key;
    if (Registry::OpenKeyForReading(root, Installer::GetUninstallKey(), key) != 0) return "<no key>";
    std::vector<uint8_t> bytes;
    Registry::QueryValue(key, name, bytes);
    return std::string(bytes.begin(), bytes.end());
  }

  // The resource's bytes as a string, for exact comparison with the installed files.
  std::string Resource(uint16_t id) {
    return std::string(reinterpret_cast<const char*>(Resources::GetData(id)), Resources::GetDataSize(id));
  }

  std::vector<std::string> Tree() {
    std::vector<std::string> tree = ListTree(home_.Path());
    // Entries under run/ are dropped from the listing before any comparison.
    std::erase_if(tree, [](const std::string& path) { return path.rfind("run/", 0) == 0; });
    return tree;
  }

  DesktopHome home_{"wizard home"};
};

// Files expected in the program folder and entries expected in the menu folder after a full
// install, shared by the tests that list the tree.
const std::vector<std::string> kProgramFolderFiles = {
    "History.txt", "License.txt", "ReadMe.txt", "Screen Saver Icon.png", "Uninstall", "Veltrane.url"};
const std::vector<std::string> kMenuEntries = {
    "License.desktop", "Open Pluvo Screen Saver.desktop", "Read Me.desktop",
    "Uninstall Pluvo Screen Saver.desktop", "Versions History.desktop", "Visit Veltrane Web Site.desktop"};

// Runs the same test once with each installation scope.
class SetupWizardInScope : public SetupWizard, public testing::WithParamInterface<Scope> {};

TEST_P(SetupWizardInScope, FullInstallLeavesExactlyThePackage) {
  const Scope scope = GetParam();
  Installer::SetScope(scope);
  Install();
  home_.Opened(1);  // the opener runs detached: its log is part of the tree
  // User scope installs under home/.local, machine scope under usr/local; the uninstall key lives
  // under home/.config or etc/xdg to match.
  const std::string prefix = scope == Scope::User ? "home/.local" : "usr/local";
  std::vector<std::string> expected = {"fakebin/xdg-open", "opened.log",
                                       "home/.config/Veltrane/Pluvo Screen Saver/Configuration",
                                       "home/.xscreensaver", "home/Desktop/Pluvo Screen Saver.desktop",
                                       prefix + "/bin/pluvo-screen-saver",
                                       prefix + "/share/applications/screensavers/pluvo-screen-saver.desktop",
                                       "tmp/"};
  for (const std::string& file : kProgramFolderFiles) expected.push_back(prefix + "/share/Pluvo Screen Saver/" + file);
  for (const std::string& entry : kMenuEntries) expected.push_back("home/.local/share/applications/Pluvo Screen Saver/" + entry);
  const std::string keyFolder = scope == Scope::User ? "home/.config" : "etc/xdg";
  expected.push_back(keyFolder + "/Veltrane/Uninstall/Pluvo Screen Saver/DisplayName");
  expected.push_back(keyFolder + "/Veltrane/Uninstall/Pluvo Screen Saver/UninstallString");
  // Machine scope also writes a machine configuration, while user scope leaves the bare folders
  // usr/local/share/ and etc/xdg/ in the listing.
  if (scope == Scope::Machine) {
    expected.push_back("etc/xdg/Veltrane/Pluvo Screen Saver/Configuration");
  } else {
    expected.push_back("usr/local/share/");
    expected.push_back("etc/xdg/");
  }
  // Sorted, so the order of the pushes above does not matter; the listing from Tree is compared as
  // it comes.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Tree(), expected);

  // The files hold the resources byte for byte; the programs are executable.
  const std::string folder = home_.Path(prefix + "/share/Pluvo Screen Saver/");
  EXPECT_EQ(ReadWholeFile(home_.Path(prefix + "/bin/pluvo-screen-saver")), Resource(109));
  EXPECT_EQ(ReadWholeFile(folder + "Uninstall"), Resource(112));
  EXPECT_EQ(ReadWholeFile(folder + "License.txt"), Resource(107));
  EXPECT_EQ(ReadWholeFile(folder + "ReadMe.txt"), Resource(111));
  EXPECT_EQ(ReadWholeFile(folder + "History.txt"), Resource(103));
  EXPECT_EQ(ReadWholeFile(folder + "Screen Saver Icon.png"), Resource(113));
  EXPECT_EQ(access((folder + "Uninstall").c_str(), X_OK), 0);
  EXPECT_EQ(access(home_.Path(prefix + "/bin/pluvo-screen-saver").c_str(), X_OK), 0);

  const Registry::Root root = scope == Scope::User ? Registry::Root::kCurrentUser : Registry::Root::kLocalMachine;
  // The stored command quotes the saver path, so a path with blanks survives, and ends with a NUL
  // terminator, as does the display name.
  EXPECT_EQ(Value(root, "UninstallString"),
            "\"" + home_.Path(prefix + "/bin/pluvo-screen-saver") + "\" /uninstall" + std::string(1, '\0'));
  EXPECT_EQ(Value(root, "DisplayName"), std::string("Pluvo Screen Saver") + '\0');
  // The saver's line in the .xscreensaver settings names it and runs its installed path with /s.
  EXPECT_NE(ReadWholeFile(home_.Path("home/.xscreensaver"))->find(
                "\"Pluvo Screen Saver\"\t'" + home_.Path(prefix + "/bin/pluvo-screen-saver") + "' /s"),
            std::string::npos);
  // The menu entry of the uninstaller runs it.
  EXPECT_NE(ReadWholeFile(home_.Path("home/.local/share/applications/Pluvo Screen Saver/"
                                     "Uninstall Pluvo Screen Saver.desktop"))->find("Exec=\"" + folder + "Uninstall\"\n"),
            std::string::npos);
  // The first configuration holds the default options, in every scope written.
  MemoryStream defaults;
  // The expected bytes are the configuration version followed by the default options written by
  // the options storage, and they must match what the install stored.
  defaults.WriteInt32(Configuration::kVersion);
  ScreenSaverOptionsStorage().Write(defaults);
  EXPECT_EQ(Configuration::ReadConfiguration(true)->Bytes(), defaults.Bytes());
  if (scope == Scope::Machine) {
    EXPECT_EQ(Configuration::ReadConfiguration(false)->Bytes(), defaults.Bytes());
  }
  // With Read Me left off, Finish opens the menu folder of the saver.
  EXPECT_EQ(home_.Opened(1), std::vector<std::string>{home_.Path("home/.local/share/applications/Pluvo Screen Saver")});
}

INSTANTIATE_TEST_SUITE_P(Scopes, SetupWizardInScope, testing::Values(Scope::User, Scope::Machine),
                         [](const auto& info) { return info.param == Scope::User ? "User" : "Machine"; });

// With menu icons, desktop shortcut and default saver unchecked, there is no menu folder, no
// desktop file and no .xscreensaver file. The program folder, the saver binary, its configuration
// and the uninstall key remain.
TEST_F(SetupWizard, WithoutTheOptionsOnlyFilesAndTheUninstallEntry) {
  Install({{Installer::kProgramIconsId, false}, {Installer::kDesktopShortcutId, false},
           {Installer::kSetAsDefaultId, false}});
  std::vector<std::string> expected = {"etc/xdg/", "fakebin/xdg-open", "home/.config/Veltrane/Pluvo Screen Saver/Configuration",
                                       "home/.config/Veltrane/Uninstall/Pluvo Screen Saver/DisplayName",
                                       "home/.config/Veltrane/Uninstall/Pluvo Screen Saver/UninstallString",
                                       "home/.local/bin/pluvo-screen-saver", "home/Desktop/", "tmp/", "usr/local/share/"};
  for (const std::string& file : kProgramFolderFiles) expected.push_back("home/.local/share/Pluvo Screen Saver/" + file);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Tree(), expected);
  // The page keeps what was chosen for the next time it shows.
  EXPECT_FALSE(Installer::GetInstallOptions().createProgramIcons);
}

// A second install rewrites the packaged files but keeps an existing user configuration and does
// not add a second settings entry.
TEST_F(SetupWizard, SecondInstallKeepsTheOptionsAndOverwritesTheFiles) {
  Install();
  // Arbitrary bytes; the test only needs them to come back unchanged.
  const MemoryStream mine(std::vector<uint8_t>{0, 4, 0, 0, 7});  // the user's own, whatever they hold
  Configuration::WriteConfiguration(mine, true);
  const std::string readMe = home_.Path("home/.local/share/Pluvo Screen Saver/ReadMe.txt");
  std::ofstream(readMe) << "changed";
  Install();
  EXPECT_EQ(ReadWholeFile(readMe), Resource(111));
  EXPECT_EQ(Configuration::ReadConfiguration(true)->Bytes(), mine.Bytes());
  // One entry of ours in XScreenSaver's list, however often installed.
  const std::string settings = *ReadWholeFile(home_.Path("home/.xscreensaver"));
  // The first and last matches of the name fall at the same position, so the name is not in the
  // file twice.
  EXPECT_EQ(settings.find("Pluvo Screen Saver"), settings.rfind("Pluvo Screen Saver"));
}

// Pass 0 cancels on Welcome, pass 1 on License and pass 2 on Options. Each pass must still end
// with 0 and leave the tree exactly as before.
TEST_F(SetupWizard, CancelOrNoOnTheFirstThreePagesChangesNothing) {
  const std::vector<std::string> before = Tree();
  for (int page = 0; page < 3; ++page) {
    ModalScript script;
    script.Then(Answer<Installer::WelcomePage>(page == 0 ? Ui::IDCANCEL : Ui::IDOK));
    if (page >= 1) script.Then(Answer<Installer::LicensePage>(page == 1 ? Ui::IDCANCEL : Ui::IDOK));
    if (page >= 2) script.Then(Answer<Installer::OptionsPage>(Ui::IDCANCEL));
    EXPECT_EQ(Installer::InstallerMain(), 0);
    EXPECT_TRUE(script.Done()) << page;
    EXPECT_EQ(Tree(), before) << page;
  }
}

// A copy of sleep is placed at the saver's path and run from there. Linux refuses to open a file
// for writing while a process executes it, so the installer's write of that file fails.
TEST_F(SetupWizard, InstallingWhileTheSaverRunsFailsAtItsFile) {
  const std::string saver = home_.Path("home/.local/bin/pluvo-screen-saver");
  fs::create_directories(home_.Path("home/.local/bin"));
  fs::copy_file("/bin/sleep", saver);  // stands for the running saver: its file is in use
  const pid_t running = fork();
  if (running == 0) {
    execl(saver.c_str(), "pluvo-screen-saver", "30", nullptr);
    _exit(127);
  }
  // Polls for up to 3 s (300 × 10 ms) until the child's command line shows the "30" argument,
  // meaning exec has replaced it with the copied program.
  for (int i = 0; i < 300 && ReadWholeFile("/proc/" + std::to_string(running) + "/cmdline").value_or("").find("30") == std::string::npos; ++i) {
    usleep(10000);
  }
  std::string text, caption;
  ModalScript script;
  script.Then(Answer<Installer::WelcomePage>(Ui::IDOK))
      .Then(Answer<Installer::LicensePage>(Ui::IDOK))
      .Then(Answer<Installer::OptionsPage>(Ui::IDOK))
      .Then(AnswerMessage(&text, &caption));
  // The return code is not checked; the test looks at the message and at what was registered.
  Installer::InstallerMain();
  // The running copy is killed and reaped only after the installer has tried its write.
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(caption, "Pluvo Screen Saver Installation");
  EXPECT_EQ(text, "Cannot create file \"" + saver + "\".\n\nProbably, another copy of Pluvo Screen Saver is "
                  "running. Make sure that Display Properties dialog is closed.");
  // The failure stops the install before the uninstall key is written.
  EXPECT_EQ(Value(Registry::Root::kCurrentUser, "DisplayName"), "<no key>");
}

TEST_F(SetupWizard, WithoutAccessTheWelcomePageAsksAndALaterStepFails) {
  Installer::SetScope(Scope::Machine);
  // The machine configuration directory is placed under /dev/null, which is not a directory, so
  // nothing can be created there.
  home_.Set("XDG_CONFIG_DIRS", "/dev/null/xdg");
  const std::vector<std::string> before = Tree();
  std::string question;
  auto answer = [&question](bool yes) {
    return [&question, yes](QWidget* window) {
      auto* box = qobject_cast<QMessageBox*>(window);
      if (!box) return false;
      question = box->text().toStdString();
      QTimer::singleShot(0, box, [box, yes] { box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click(); });
      return true;
    };
  };
  {
    // First pass: Welcome asks the question from string 4, and answering No ends the run without
    // changing the tree.
    ModalScript script;
    script.Then(Answer<Installer::WelcomePage>(Ui::IDOK)).Then(answer(false));
    Installer::InstallerMain();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(question, Resources::GetString(4));
    EXPECT_EQ(Tree(), before);
  }
  std::string error;
  // Second pass: answering Yes goes on through License and Options, and the install then fails
  // when it writes the uninstall entry.
  ModalScript script;
  script.Then(Answer<Installer::WelcomePage>(Ui::IDOK)).Then(answer(true))
      .Then(Answer<Installer::LicensePage>(Ui::IDOK)).Then(Answer<Installer::OptionsPage>(Ui::IDOK))
      .Then(AnswerMessage(&error));
  Installer::InstallerMain();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(error, "Cannot write uninstall data to system registry!");
}

// With menu icons off and Read Me checked, Finish opens only the Read Me file.
TEST_F(SetupWizard, FinishCanOpenTheReadMe) {
  Install({{Installer::kProgramIconsId, false}}, true);
  EXPECT_EQ(home_.Opened(1), std::vector<std::string>{home_.Path("home/.local/share/Pluvo Screen Saver/ReadMe.txt")});
}

TEST_F(SetupWizard, PagesShowTheirTablesAndTheBarCountsTheSteps) {
  ModalScript script;
  script.Then([](QWidget* window) {
    if (!Is<Installer::WelcomePage>(window)) return false;
    EXPECT_EQ(window->windowTitle(), "Pluvo Screen Saver Installation");
    bool link = false, picture = false;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
      link |= label->text().contains("mailto:support@pluvoscreensaver.com");
      picture |= !label->pixmap().isNull();
    }
    EXPECT_TRUE(link && picture);
    Click(window, Ui::IDOK);
    return true;
  });
  script.Then([](QWidget* window) {
    if (!Is<Installer::LicensePage>(window)) return false;
    EXPECT_EQ(window->windowTitle(), "License Agreement");
    auto* text = qobject_cast<QPlainTextEdit*>(Ui::GetDlgItem(window, Installer::kLicenseTextId));
    EXPECT_TRUE(text && text->isReadOnly() && text->toPlainText().startsWith("PLUVO SCREEN SAVER 2.0.6"));
    EXPECT_EQ(text->textCursor().position(), 0);
    Click(window, Ui::IDCANCEL);
    return true;
  });
  Installer::InstallerMain();
  EXPECT_TRUE(script.Done());

  // The progress page is checked on its own, created modeless and driven by the installation steps
  // through the callback.
  Installer::ProgressPage progress;
  progress.CreateModeless();
  ASSERT_NE(progress.GetBar(), nullptr);
  // Once created, the page has the bar and no item with the placeholder id, and both buttons stay
  // disabled while the steps run.
  EXPECT_EQ(progress.GetItem(Installer::kProgressId), nullptr) << "the placeholder made way for the bar";
  EXPECT_FALSE(progress.GetItem(Ui::IDOK)->isEnabled());
  EXPECT_FALSE(progress.GetItem(Ui::IDCANCEL)->isEnabled());
  int steps = 0;
  // With empty options, the callback runs after each step; each call advances the bar by one, so
  // its value equals the count of steps done.
  Installer::RunInstallationSteps({}, [&] {
    ++steps;
    progress.StepIt();
    EXPECT_EQ(progress.GetBar()->value(), steps);
    // Step 2 writes the saver, step 3 the entry: each is there when its step is done.
    if (steps == 2) {
      EXPECT_TRUE(fs::exists(Installer::GetScreenSaverPath()));
      EXPECT_FALSE(fs::exists(Installer::GetProgramFolder()));
    }
    if (steps == 4) {
      EXPECT_TRUE(Configuration::ConfigurationExists(true));
    }
  });
  // The callback ran once per installation step.
  EXPECT_EQ(steps, Installer::kInstallationStepCount);
  EXPECT_EQ(progress.GetBar()->maximum(), 14);
  progress.DestroyModeless();
}

}  // namespace
