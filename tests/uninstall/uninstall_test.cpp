// The uninstall procedure and the removal step in a temporary home, with the question answered
// by a script; the question itself on real widgets (offscreen).
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "foundation/configuration.h"
#include "foundation/resources.h"
#include "installer/installation.h"
#include "platform/named_objects.h"
#include "tests/support/desktop_home.h"
#include "uninstall/uninstall_dialogs_qt.h"
#include "uninstall/uninstall_mode.h"

namespace {

namespace fs = std::filesystem;
using Installer::Scope;

// Stands in for the user: every call is appended to log in call order, errors and messages with a
// prefix, and Confirm returns the answer fixed at construction, so a test checks both what was
// asked and what was shown.
class ScriptedUser : public Uninstall::IUserInterface {
 public:
  explicit ScriptedUser(bool answer) : answer_(answer) {}
  void ShowError(const std::string& text) override { log.push_back("error: " + text); }
  bool Confirm() override {
    log.push_back("confirm");
    return answer_;
  }
  void ShowMessage(const std::string& text) override { log.push_back("message: " + text); }
  std::vector<std::string> log;

 private:
  bool answer_;
};

class Uninstalling : public testing::Test {
 protected:
  // String base and scope are global, and Install changes the scope, so both are reset before
  // every test.
  void SetUp() override {
    Installer::SetStringBase(1200);
    Installer::SetScope(Scope::User);
  }

  // Everything an installation with all options leaves; the program file is a script that
  // records the arguments it is started with.
  std::string Install(Scope scope) {
    // The scope goes first because every path asked for below depends on it.
    Installer::SetScope(scope);
    Installer::CreateSystemDirectory();
    const std::string program = Installer::GetScreenSaverPath();
    // The script writes each argument on its own line to started.log, which lets Started compare
    // the exact command line it was given.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                           << home_.Path("started.log") << "'\n";
    // Without execute permission the procedure could not start a copy of this script.
    fs::permissions(program, fs::perms::owner_all);
    Installer::RegisterUninstaller();
    Configuration::SaveConfiguration(scope == Scope::User);
    Installer::CreateProgramFolder();
    for (const std::string& file : {Installer::GetLicensePath(), Installer::GetReadMePath(),
                                    Installer::GetHistoryPath(), Installer::GetIconPath(),
                                    Installer::GetInternetShortcutPath()}) {
      std::ofstream(file) << "document";
    }
    // Any executable serves as the uninstaller; here only its presence matters.
    fs::copy_file("/bin/true", Installer::GetUninstallerPath());
    // The Desktop folder must exist before CreateDesktopShortcut can put a shortcut into it.
    fs::create_directories(home_.Path("home/Desktop"));
    Installer::CreateProgramIcons();
    Installer::CreateDesktopShortcut();
    Installer::SetDefaultScreenSaver();
    home_.Opened(1);
    return program;
  }

  // Runs the procedure in a child process, as the saver would: the victim mutex it holds goes
  // when that process ends.
  std::vector<std::string> RunProcedure(const std::string& program, bool answer) {
    // The ScriptedUser lives in the child's memory, so its log comes back to the parent through
    // this pipe.
    int pipes[2];
    EXPECT_EQ(pipe(pipes), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(pipes[0]);
      ScriptedUser user(answer);
      Uninstall::RunUninstallProcedure(program, user);
      std::string log;
      for (const std::string& line : user.log) log += line + "\n";
      (void)!write(pipes[1], log.data(), log.size());
      // _exit ends the child without running the test framework's teardown or flushing inherited
      // buffers a second time.
      _exit(0);
    }
    // With its own write end closed, the parent's read returns 0 once the child has closed the
    // other end by exiting.
    close(pipes[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(pipes[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(got));
    close(pipes[0]);
    // Reaping the child makes its exit precede every check the caller makes afterwards.
    waitpid(child, nullptr, 0);
    std::vector<std::string> log;
    // Splits on newlines; each entry was written with a trailing newline, so "confirm\n" gives
    // {"confirm"} and nothing is lost.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      log.push_back(text.substr(start, end - start));
    }
    return log;
  }

  std::vector<std::string> Started() {
    // The copy runs on its own, so this polls every 10 ms for up to 500 tries, about 5 seconds,
    // and then waits 20 ms more for the script to finish writing after the file appears.
    for (int i = 0; i < 500 && !fs::exists(home_.Path("started.log")); ++i) usleep(10000);
    usleep(20000);
    std::vector<std::string> lines;
    std::ifstream log(home_.Path("started.log"));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  // gtest builds a new fixture for every test, so each test gets its own DesktopHome.
  DesktopHome home_{"the home"};
};

// Runs the same test once per scope; the instantiation below names the runs User and Machine.
class UninstallingInScope : public Uninstalling, public testing::WithParamInterface<Scope> {};

TEST_P(UninstallingInScope, RemovesWhatTheInstallMadeButTheConfigurationAndTheSetting) {
  const Scope scope = GetParam();
  const std::string program = Install(scope);
  // Flipping the global to the other scope makes the test pass only if the procedure works out the
  // scope itself and does not use the current setting.
  Installer::SetScope(scope == Scope::User ? Scope::Machine : Scope::User);  // taken from the file
  const std::string copy = home_.Path("tmp/pss_uninst.tmp");

  // A log holding only "confirm" means the question was asked once and no error or message
  // followed.
  EXPECT_EQ(RunProcedure(program, true), std::vector<std::string>{"confirm"});
  // The copy was started with the exact command line and holds the program's bytes.
  EXPECT_EQ(Started(), (std::vector<std::string>{"/no-tests", "/kill", program}));
  // Started proves the copy ran; this proves the copy holds exactly the program's bytes.
  EXPECT_EQ(ReadWholeFile(copy), ReadWholeFile(program));
  // With copy /h/c and program /p the command reads "/h/c" /no-tests /kill "/p", each path in
  // double quotes.
  EXPECT_EQ(Uninstall::BuildRemovalCommand(copy, program), "\"" + copy + "\" /no-tests /kill \"" + program + "\"");

  // Left: the program (the copy deletes it), the configuration, the XScreenSaver setting and
  // folders that the install did not make for the package alone.
  const std::vector<std::string> expected =
      scope == Scope::User
          ? std::vector<std::string>{"etc/xdg/", "fakebin/xdg-open",
                                     "home/.config/Veltrane/Pluvo Screen Saver/Configuration",
                                     "home/.local/bin/pluvo-screen-saver",
                                     "home/.local/share/applications/screensavers/", "home/.xscreensaver",
                                     "home/Desktop/", "opened.log", "started.log", "tmp/pss_uninst.tmp",
                                     "usr/local/share/"}
          : std::vector<std::string>{"etc/xdg/Veltrane/Pluvo Screen Saver/Configuration", "fakebin/xdg-open",
                                     "home/.config/", "home/.local/share/applications/", "home/.xscreensaver",
                                     "home/Desktop/", "opened.log", "started.log", "tmp/pss_uninst.tmp",
                                     "usr/local/bin/pluvo-screen-saver",
                                     "usr/local/share/applications/screensavers/"};
  // ListTree gives paths below the home, directories with a trailing slash; entries under run/ are
  // left out of the comparison.
  std::vector<std::string> left = ListTree(home_.Path());
  std::erase_if(left, [](const std::string& path) { return path.rfind("run/", 0) == 0; });
  EXPECT_EQ(left, expected);

  // The removal step deletes the installed program, says so and signals whoever waits.
  NamedObjects::Event uninstalled(Uninstall::kUninstalled);
  // The event is opened before the step runs, so Wait(0) checks without blocking that the step
  // signalled it.
  ScriptedUser user(true);
  Uninstall::RunRemovalStep(program, user);
  EXPECT_FALSE(fs::exists(program));
  EXPECT_EQ(user.log, std::vector<std::string>{"message: Pluvo Screen Saver was uninstalled successfully."});
  EXPECT_TRUE(uninstalled.Wait(0));
}

// Names each instance after its scope so the two runs can be told apart in the output.
INSTANTIATE_TEST_SUITE_P(Scopes, UninstallingInScope, testing::Values(Scope::User, Scope::Machine),
                         [](const auto& info) { return info.param == Scope::User ? "User" : "Machine"; });

TEST_F(Uninstalling, RefusesWhileASaverOrPreviewRunsOrWithoutAccess) {
  const std::string program = Install(Scope::Machine);
  NamedObjects::Directory();  // the lock files' folder, before the tree is taken
  // Each mutex is made and released once here, so whatever it leaves on disk is already part of
  // `before`.
  for (const char* running : {Uninstall::kSaverRunning, Uninstall::kPreviewRunning}) NamedObjects::Mutex made(running);
  const std::vector<std::string> before = ListTree(home_.Path());
  // While the parent holds either mutex, the child's procedure must stop with the resource
  // string's error and without asking the question.
  for (const char* running : {Uninstall::kSaverRunning, Uninstall::kPreviewRunning}) {
    NamedObjects::Mutex held(running);
    EXPECT_EQ(RunProcedure(program, true),
              std::vector<std::string>{"error: " + Resources::GetString(25)});
  }
  // A configuration directory under /dev/null can never be created, which makes the access check
  // fail with the fixed message below.
  home_.Set("XDG_CONFIG_DIRS", "/dev/null/xdg");
  EXPECT_EQ(RunProcedure(program, true), std::vector<std::string>{
      "error: You do not have access to make the required system configuration modifications. "
      "It is recommended that you rerun this uninstall program from administrators account. "
      "Otherwise, uninstall will fail."});
  // None of the three refusals may change anything in the home.
  EXPECT_EQ(ListTree(home_.Path()), before);
}

TEST_F(Uninstalling, NoRemovesNothingAndAUsersFileKeepsTheMenuFolder) {
  const std::string program = Install(Scope::User);
  const std::vector<std::string> before = ListTree(home_.Path());
  // Answering no still logs the question, and nothing else is done.
  EXPECT_EQ(RunProcedure(program, false), std::vector<std::string>{"confirm"});
  EXPECT_EQ(ListTree(home_.Path()), before);
  // The temporary copy is only made after a yes.
  EXPECT_FALSE(fs::exists(home_.Path("tmp/pss_uninst.tmp")));

  const std::string menu = Installer::GetStartMenuFolder();
  std::ofstream(menu + "/My notes.desktop") << "mine";
  fs::remove(Installer::GetDesktopShortcutPath());  // the user left the desktop shortcut out
  RunProcedure(program, true);
  // Only the user's own file remains, so the start-menu folder is kept and not deleted.
  EXPECT_EQ(ListTree(menu), std::vector<std::string>{"My notes.desktop"});
  // The program folder goes even though the desktop shortcut was already missing.
  EXPECT_FALSE(fs::exists(Installer::GetProgramFolder()));
}

TEST_F(Uninstalling, RemovalStepDeletesOnlyAnInstalledSaver) {
  const std::string program = Install(Scope::User);
  fs::create_directories(home_.Path("elsewhere"));
  fs::copy_file(program, home_.Path("elsewhere/pluvo-screen-saver"));
  std::ofstream(home_.Path("notes.txt")) << "mine";
  const std::vector<std::string> before = ListTree(home_.Path());
  // Each path is something the step must not delete: a copy outside the install, an unrelated
  // file, a directory, a system file and an empty string.
  for (const std::string& victim : std::vector<std::string>{home_.Path("elsewhere/pluvo-screen-saver"),
                                                            home_.Path("notes.txt"), home_.Path("home/.local/bin"),
                                                            "/etc/passwd", ""}) {
    ScriptedUser user(true);
    Uninstall::RunRemovalStep(victim, user);
    EXPECT_EQ(user.log.size(), 1u) << "the message comes all the same";
  }
  // After all five calls the home must be unchanged.
  EXPECT_EQ(ListTree(home_.Path()), before);
}

TEST_F(Uninstalling, RemovalStepWaitsForTheFirstProcessToEnd) {
  const std::string program = Install(Scope::User);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child takes the victim mutex, reports that through the pipe and holds it for 400 ms before
  // exiting.
  const pid_t first = fork();
  if (first == 0) {
    NamedObjects::Mutex victim(Uninstall::kVictimRunning);
    (void)!write(ready[1], "x", 1);
    usleep(400000);
    _exit(0);
  }
  char c;
  // Blocks until the child holds the mutex, so the removal step cannot start before it.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ScriptedUser user(true);
  Uninstall::RunRemovalStep(program, user);
  // With WNOHANG, waitpid returns the child's pid only if the child has already ended, which
  // proves the step waited for the mutex to go.
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), first) << "deleted before the first process ended";
  EXPECT_FALSE(fs::exists(program));
}

// [SECTION] The question on real widgets

TEST(UninstallQuestion, YesNoEscapeAndItsLayout) {
  // This test has no fixture, so it sets the same string base itself.
  Installer::SetStringBase(1200);
  struct Case {
    const char* action;
    bool expected;
  };
  for (const Case& c : {Case{"Yes", true}, Case{"No", false}, Case{"Escape", false}}) {
    Uninstall::QtUserInterface ui;
    // The zero-delay timer fires once the event loop inside Confirm runs, that is while the dialog
    // is shown, checks its layout and closes it by the case's action.
    QTimer::singleShot(0, [&] {
      auto* dialog = Uninstall::ConfirmDialog::Instance();
      ASSERT_NE(dialog, nullptr);
      QWidget* window = dialog->GetHandle();
      EXPECT_EQ(window->windowTitle(), "Uninstall");
      const auto* yes = qobject_cast<QPushButton*>(dialog->GetItem(Ui::IDOK));
      const auto* no = qobject_cast<QPushButton*>(dialog->GetItem(Ui::IDCANCEL));
      ASSERT_TRUE(yes && no);
      EXPECT_EQ(yes->text(), "Yes");
      EXPECT_TRUE(yes->isDefault());
      EXPECT_EQ(no->text(), "No");
      bool question = false, icon = false;
      for (const QLabel* label : window->findChildren<QLabel*>()) {
        question |= label->text().startsWith("This program will uninstall \"Pluvo Screen Saver\"");
        icon |= !label->pixmap().isNull();
      }
      EXPECT_TRUE(question && icon);
      // Escape reaches the window as a key press; Yes and No are clicked directly.
      if (std::string(c.action) == "Escape") {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window, &escape);
      } else {
        qobject_cast<QPushButton*>(dialog->GetItem(std::string(c.action) == "Yes" ? Ui::IDOK : Ui::IDCANCEL))->click();
      }
    });
    // Confirm blocks until the timer's action closes the dialog, and only Yes gives true.
    EXPECT_EQ(ui.Confirm(), c.expected) << c.action;
  }
}

}  // namespace
