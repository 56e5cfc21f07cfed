// The launcher as a program: it starts the registered command, user scope first.
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "launcher/uninstall_launcher.h"
#include "platform/registry_store.h"
#include "tests/support/desktop_home.h"

namespace {

namespace fs = std::filesystem;

// Fixture that builds recorder scripts, registers uninstall commands and runs the real launcher
// binary in a scratch home.
class LauncherTest : public testing::Test {
 protected:
  // A program that writes its arguments to <name>.log.
  std::string Recorder(const std::string& name) {
    const std::string path = home_.Path("bin dir/" + name);
    fs::create_directories(home_.Path("bin dir"));
    // A shell script that writes each of its arguments on its own line to the log file next to it.
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << path << ".log'\n";
    // owner_all gives the owner read, write and execute, so the script can be run.
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  // Stores the command under the launcher's uninstall key with a terminating NUL, as the installer
  // does.
  void Register(Registry::Root root, const std::string& command) {
    Registry::Key key;
    ASSERT_EQ(Registry::CreateKey(root, Launcher::kUninstallKey, key), 0);
    const std::string bytes = command + '\0';
    ASSERT_EQ(Registry::SetValue(key, "UninstallString", {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}), 0);
  }
  // Runs the real program with arguments of its own, which it ignores.
  int RunUninstall() {
    // Forks and execs the launcher with argv[0] "Uninstall" and two arguments it does not pass on.
    // The child exits with 127 if exec fails. The launcher's exit code is returned, or -1 when it
    // did not exit normally.
    const pid_t child = fork();
    if (child == 0) {
      execl(PLUVO_UNINSTALL_PROGRAM, "Uninstall", "/uninstall", "--help", nullptr);
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::optional<std::string> Log(const std::string& program) {
    // The launcher may start the command without waiting for it, so this polls for up to 5 s (500
    // × 10 ms), then waits 20 ms more for the script to finish writing.
    for (int i = 0; i < 500 && !fs::exists(program + ".log"); ++i) usleep(10000);
    usleep(20000);
    return ReadWholeFile(program + ".log");
  }

  DesktopHome home_;
};

// With only the machine command registered, that one runs. Once a user command exists too, only
// the user command runs.
TEST_F(LauncherTest, StartsTheUsersCommandBeforeTheMachines) {
  const std::string user = Recorder("user saver"), machine = Recorder("machine saver");
  Register(Registry::Root::kLocalMachine, "\"" + machine + "\" /uninstall");
  EXPECT_EQ(RunUninstall(), 0);
  EXPECT_EQ(Log(machine), "/uninstall\n");
  fs::remove(machine + ".log");

  Register(Registry::Root::kCurrentUser, "\"" + user + "\" /uninstall");
  EXPECT_EQ(RunUninstall(), 0);
  EXPECT_EQ(Log(user), "/uninstall\n") << "a path with blanks works through its quotes";
  EXPECT_FALSE(fs::exists(machine + ".log"));
}

// No registered command and a command naming a missing program both end with exit code 0.
TEST_F(LauncherTest, NothingRegisteredStartsNothing) {
  EXPECT_EQ(Launcher::ReadUninstallCommand(), std::nullopt);
  EXPECT_EQ(RunUninstall(), 0);
  Register(Registry::Root::kCurrentUser, "\"/no/such/program\" /uninstall");
  EXPECT_EQ(RunUninstall(), 0) << "a missing program is not reported";
}

// A 5000-character command comes back as its first 4095 characters. A command with an embedded NUL
// ends at that NUL.
TEST_F(LauncherTest, CommandIsCutAtTheBuffersEnd) {
  Register(Registry::Root::kCurrentUser, std::string(5000, 'x'));
  EXPECT_EQ(Launcher::ReadUninstallCommand(), std::string(4095, 'x'));
  Register(Registry::Root::kCurrentUser, std::string("short") + '\0' + "tail");
  EXPECT_EQ(Launcher::ReadUninstallCommand(), "short");
}

}  // namespace
