// The installation module in a temporary home: places, files, the uninstall entry, menu and
// desktop entries, the screen-saver setting, and the errors the installer reports.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/resources.h"
#include "installer/desktop_entry_xdg.h"
#include "installer/installation.h"
#include "tests/support/desktop_home.h"

namespace {

namespace fs = std::filesystem;
using Installer::Scope;

// Scope and string base are set through free functions of Installer, so SetUp resets them before
// each test instead of relying on what an earlier test left; each test changes the scope and the
// home's environment freely.
class Installation : public testing::Test {
 protected:
  void SetUp() override {
    // The base the installer's error strings are numbered from; the uninstall-entry test below
    // expects its failure as string 1119.
    Installer::SetStringBase(1100);
    Installer::SetScope(Scope::User);
  }
  std::string Home(const std::string& relative) const { return home_.Path("home/" + relative); }
  // Reads a value under the uninstall key of `root` as raw bytes. A stored string keeps its
  // terminating NUL, which the uninstall-entry test expects. A missing key or value yields a
  // marker text rather than an abort, so the failing EXPECT_EQ shows which lookup failed.
  std::string Value(Registry::Root root, const char* name) {
    Registry::Key key;
    if (Registry::OpenKeyForReading(root, Installer::GetUninstallKey(), key) != 0) return "<no key>";
    std::vector<uint8_t> bytes;
    if (Registry::QueryValue(key, name, bytes) != 0) return "<no value>";
    return std::string(bytes.begin(), bytes.end());
  }
  // Returns the what() of a thrown BasicError, or "<no error>" when the step succeeds, so tests
  // compare exact messages; any other exception escapes and fails the test.
  std::string ErrorOf(const std::function<void()>& step) {
    try {
      step();
    } catch (const BasicError& error) {
      return error.what();
    }
    return "<no error>";
  }

  DesktopHome home_{"a home"};  // a blank in every path
};

TEST_F(Installation, PlacesFollowTheScope) {
  const std::string user = Home(".local");
  const std::string machine = home_.Path("usr/local");
  // The same layout under two prefixes: ~/.local for User and <home>/usr/local for Machine.
  for (const auto& [scope, prefix] : {std::pair{Scope::User, user}, std::pair{Scope::Machine, machine}}) {
    Installer::SetScope(scope);
    EXPECT_EQ(Installer::GetScreenSaverPath(), prefix + "/bin/pluvo-screen-saver");
    EXPECT_EQ(Installer::GetOldScreenSaverPath(), prefix + "/bin/pluvo.scr");
    EXPECT_EQ(Installer::GetProgramFolder(), prefix + "/share/Pluvo Screen Saver");
    EXPECT_EQ(Installer::GetUninstallerPath(), prefix + "/share/Pluvo Screen Saver/Uninstall");
    EXPECT_EQ(Installer::GetIconPath(), prefix + "/share/Pluvo Screen Saver/Screen Saver Icon.png");
    EXPECT_EQ(Installer::GetInternetShortcutPath(), prefix + "/share/Pluvo Screen Saver/Veltrane.url");
    EXPECT_EQ(Installer::GetScreenSaverEntryPath(),
              prefix + "/share/applications/screensavers/pluvo-screen-saver.desktop");
    // The menu and the desktop are the user's in both scopes.
    EXPECT_EQ(Installer::GetStartMenuShortcutPath(Installer::kReadMeName),
              Home(".local/share/applications/Pluvo Screen Saver/Read Me.desktop"));
    EXPECT_EQ(Installer::GetDesktopShortcutPath(), Home("Desktop/Pluvo Screen Saver.desktop"));
  }
  EXPECT_TRUE(fs::is_directory(Home(".local/share/applications"))) << "the menu's parent is made";
  EXPECT_EQ(Installer::GetUninstallKey(), "Software\\Veltrane\\Uninstall\\Pluvo Screen Saver");

  // A desktop folder named in user-dirs.dirs, and a system data list led by a non-"share" entry.
  std::ofstream(Home(".config/user-dirs.dirs")) << "# written by xdg-user-dirs-update\n"
                                                << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
  // The folder named in user-dirs.dirs wins over ~/Desktop, with $HOME expanded to the temporary
  // home.
  EXPECT_EQ(Installer::GetDesktopShortcutPath(), Home("Schreibtisch/Pluvo Screen Saver.desktop"));
  // "/usr/share/gnome" does not end in "share" and is passed over; "<home>/opt/share/" loses its
  // slash and "share" to give the prefix <home>/opt, ahead of the later "/usr/share".
  home_.Set("XDG_DATA_DIRS", "/usr/share/gnome:" + home_.Path("opt/share/") + ":/usr/share");
  Installer::SetScope(Scope::Machine);
  EXPECT_EQ(Installer::GetPrefix(), home_.Path("opt"));
  // A relative entry gives no usable prefix, so the prefix falls back to /usr/local.
  home_.Set("XDG_DATA_DIRS", "relative/share");
  EXPECT_EQ(Installer::GetPrefix(), "/usr/local");
}

TEST_F(Installation, ResourceFilesAreWrittenWholeOrReported) {
  Installer::CreateProgramFolder();
  const std::string license = Installer::GetLicensePath();
  std::ofstream(license) << std::string(100000, 'x');  // an older, longer file is replaced
  Installer::WriteResourceFile(107, license);
  // The whole file must equal resource 107, so the write truncates the longer file rather than
  // overwriting its start.
  EXPECT_EQ(ReadWholeFile(license),
            std::string(reinterpret_cast<const char*>(Resources::GetData(107)), Resources::GetDataSize(107)));
  EXPECT_EQ(fs::status(license).permissions() & fs::perms::owner_exec, fs::perms::none);

  // The folder does not exist, so opening fails and the create message is reported.
  const std::string missing = Home("no such folder/License.txt");
  EXPECT_EQ(ErrorOf([&] { Installer::WriteResourceFile(107, missing); }),
            "Cannot create file \"" + missing + "\".");

  // A program in use cannot be replaced.
  const std::string busy = Home("busy-program");
  fs::copy_file("/bin/sleep", busy);
  const pid_t sleeper = fork();
  // The child runs the copy so that the file is an executing program; _exit(127) keeps a failed
  // exec from running the rest of the test in the child.
  if (sleeper == 0) {
    execl(busy.c_str(), "sleep", "30", nullptr);
    _exit(127);
  }
  // Polls up to 200 times 10 ms for the exec to show in the child's cmdline; before the exec the
  // file is not yet in use.
  for (int i = 0; i < 200 && ReadWholeFile("/proc/" + std::to_string(sleeper) + "/cmdline").value_or("").find("30") == std::string::npos; ++i) {
    usleep(10000);
  }
  // On Linux, opening a running executable for writing fails (ETXTBSY), so the open fails and the
  // create message is reported.
  EXPECT_EQ(ErrorOf([&] { Installer::WriteResourceFile(107, busy); }),
            "Cannot create file \"" + busy + "\".");
  // Kill and reap the child so that no zombie outlives the test.
  kill(sleeper, SIGKILL);
  waitpid(sleeper, nullptr, 0);

  // A short write: a file-size limit below the resource's size.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Ignoring SIGXFSZ makes a write past the 100-byte limit fail with EFBIG instead of killing the
  // test process.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  const std::string error = ErrorOf([&] { Installer::WriteResourceFile(107, license); });
  // The limit and the handler are restored before any assertion, so a failure cannot leave later
  // output truncated.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  // The open succeeded here, so the reported error is the write message, not the create message.
  EXPECT_EQ(error, "Cannot write data to file \"" + license + "\".");
}

TEST_F(Installation, UninstallEntryIsWrittenToTheScopesRoot) {
  for (const auto& [scope, root] : {std::pair{Scope::User, Registry::Root::kCurrentUser},
                                    std::pair{Scope::Machine, Registry::Root::kLocalMachine}}) {
    Installer::SetScope(scope);
    // The temporary home makes the machine root writable, so both scopes report write access.
    EXPECT_TRUE(Installer::HasMachineWriteAccess());
    Installer::RegisterUninstaller();
    EXPECT_EQ(Value(root, "UninstallString"),
              std::string("\"" + Installer::GetScreenSaverPath() + "\" /uninstall") + '\0');
    EXPECT_EQ(Value(root, "DisplayName"), std::string("Pluvo Screen Saver") + '\0');
  }
  // The machine-scope entry lands as plain files under etc/xdg in the home, one file per value.
  EXPECT_TRUE(fs::is_regular_file(home_.Path("etc/xdg/Veltrane/Uninstall/Pluvo Screen Saver/DisplayName")));

  // A root that cannot be made: no write access, and the entry fails with string 1119.
  home_.Set("XDG_CONFIG_DIRS", "/dev/null/xdg");
  Installer::SetScope(Scope::Machine);
  EXPECT_FALSE(Installer::HasMachineWriteAccess());
  EXPECT_EQ(ErrorOf(Installer::RegisterUninstaller), "Cannot write uninstall data to system registry!");
}

TEST_F(Installation, ProgramFolderIsReusedOrReported) {
  Installer::CreateProgramFolder();
  ASSERT_TRUE(fs::is_directory(Installer::GetProgramFolder()));
  std::ofstream(Installer::GetReadMePath()) << "kept";
  // A second call on an existing folder succeeds and keeps its contents.
  Installer::CreateProgramFolder();
  EXPECT_EQ(ReadWholeFile(Installer::GetReadMePath()), "kept");

  // Machine scope takes its folder from XDG_DATA_DIRS, and the message quotes the full folder path
  // it failed on.
  home_.Set("XDG_DATA_DIRS", "/dev/null/share");
  Installer::SetScope(Scope::Machine);
  EXPECT_EQ(ErrorOf(Installer::CreateProgramFolder),
            "Cannot create program folder \"/dev/null/share/Pluvo Screen Saver\".");
}

TEST_F(Installation, InternetShortcutHasItsExactForm) {
  const std::string path = Home("Veltrane.url");
  Installer::WriteInternetShortcut(path, Installer::kWebSiteAddress);
  // Exact bytes: CRLF line ends, with the address on a line of its own before the section.
  EXPECT_EQ(ReadWholeFile(path),
            "https://www.pluvoscreensaver.com/\r\n\r\n[InternetShortcut]\r\n"
            "URL=https://www.pluvoscreensaver.com/\r\n");
}

TEST_F(Installation, ProgramIconsAreSixMenuEntriesThenTheFolderOpens) {
  Installer::CreateProgramFolder();
  Installer::CreateProgramIcons();
  const std::string folder = Home(".local/share/applications/Pluvo Screen Saver");
  EXPECT_EQ(ListTree(folder),
            (std::vector<std::string>{"License.desktop", "Open Pluvo Screen Saver.desktop",
                                      "Read Me.desktop", "Uninstall Pluvo Screen Saver.desktop",
                                      "Versions History.desktop", "Visit Veltrane Web Site.desktop"}));
  const std::string programFolder = Home(".local/share/Pluvo Screen Saver");
  // Uninstall does not exist yet, so the entry hands its path to xdg-open; it also sets Path to
  // ~/.local/bin, which Read Me's entry lacks.
  EXPECT_EQ(ReadWholeFile(folder + "/Uninstall Pluvo Screen Saver.desktop"),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Uninstall Pluvo Screen Saver\n"
            "Comment=Uninstall Pluvo Screen Saver from your computer\n"
            "Exec=xdg-open \"" + programFolder + "/Uninstall\"\n"  // not yet written: opened
            "Path=" + Home(".local/bin") + "\nTerminal=false\n");
  EXPECT_EQ(ReadWholeFile(folder + "/Read Me.desktop"),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Read Me\n"
            "Comment=Read general information about this screen saver\n"
            "Exec=xdg-open \"" + programFolder + "/ReadMe.txt\"\nTerminal=false\n");
  EXPECT_NE(ReadWholeFile(folder + "/Visit Veltrane Web Site.desktop")->find(
                "Exec=xdg-open https://www.pluvoscreensaver.com/\n"), std::string::npos);
  const std::string open = *ReadWholeFile(folder + "/Open Pluvo Screen Saver.desktop");
  EXPECT_NE(open.find("Name=Open Pluvo Screen Saver\nComment=Open Pluvo Screen Saver\n"), std::string::npos);
  EXPECT_NE(open.find("Icon=" + programFolder + "/Screen Saver Icon.png\n"), std::string::npos);
  // After the entries are written, the menu folder is expected to be the single thing opened.
  EXPECT_EQ(home_.Opened(1), std::vector<std::string>{folder});

  // An existing program is run, not opened.
  fs::copy_file("/bin/true", programFolder + "/Uninstall");
  // Once Uninstall exists, it is executed directly; the path is quoted because the home holds a
  // blank.
  Installer::CreateProgramIcons();
  EXPECT_NE(ReadWholeFile(folder + "/Uninstall Pluvo Screen Saver.desktop")->find(
                "Exec=\"" + programFolder + "/Uninstall\"\n"), std::string::npos);

  // XDG_DATA_HOME under /dev/null makes the menu folder impossible to create.
  home_.Set("XDG_DATA_HOME", "/dev/null/share");
  EXPECT_EQ(ErrorOf(Installer::CreateProgramIcons), "Cannot create program icons.");
}

TEST_F(Installation, DesktopShortcutOnlyOntoAnExistingDesktop) {
  // Without a Desktop folder nothing is written and the folder is not made.
  Installer::CreateDesktopShortcut();
  EXPECT_FALSE(fs::exists(Home("Desktop")));
  fs::create_directories(Home("Desktop"));
  const std::string saver = Home(".local/bin/pluvo-screen-saver");
  // Makes ~/.local/bin so that the copy below has somewhere to go.
  Installer::CreateSystemDirectory();
  fs::copy_file("/bin/true", saver);
  Installer::CreateDesktopShortcut();
  EXPECT_EQ(ReadWholeFile(Home("Desktop/Pluvo Screen Saver.desktop")),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Pluvo Screen Saver\n"
            "Comment=Launch Pluvo Screen Saver\nExec=\"" + saver + "\"\n"
            "Icon=" + Home(".local/share/Pluvo Screen Saver/Screen Saver Icon.png") + "\nTerminal=false\n");
}

TEST_F(Installation, DefaultScreenSaverIsSelectedInXScreenSaverAndListedForOtherHosts) {
  const std::string settings = Home(".xscreensaver");
  std::ofstream(settings) << "timeout:\t0:10:00\nmode:\t\trandom\nselected:\t1\n"
                             "programs:\t\t\t\t\t\t\t      \\\n"
                             "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
                             "  \"Old\" \t\t\t/old/pluvo\t\t\t\t    \\n\\\n"
                             "- GL:\t\t\t\tsuperquadrics -root\t\t\t    \\n\n"
                             "lock:\t\tFalse\n";
  // Mode becomes "one" and "selected" becomes 3, the 0-based index of the appended entry after
  // maze, "Old" and GL. Every entry is re-indented with two tabs, and the former last line gains a
  // "\n\" continuation. The "Old" entry naming /old/pluvo stays.
  Installer::SetDefaultScreenSaver();
  const std::string saver = Home(".local/bin/pluvo-screen-saver");
  const std::string expected = "timeout:\t0:10:00\nmode:\t\tone\nselected:\t3\n"
                               "programs:\t\t\t\t\t\t\t      \\\n"
                               "\t\tmaze -root\t\t\t    \\n\\\n"
                               "\t\t\"Old\" \t\t\t/old/pluvo\t\t\t    \\n\\\n"
                               "\t\t- GL:\t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
                               "\t\t\"Pluvo Screen Saver\"\t'" + saver + "' /s\t\t\t    \\n\n"
                               "lock:\t\tFalse\n";
  EXPECT_EQ(ReadWholeFile(settings), expected);
  // The entry is recognised as its own and replaced, so the file is byte-for-byte the same.
  Installer::SetDefaultScreenSaver();  // a second time replaces its own entry
  EXPECT_EQ(ReadWholeFile(settings), expected);

  fs::remove(settings);
  // With no file, a minimal one is written holding only the mode, "selected" 0 and the single
  // entry.
  Installer::SetDefaultScreenSaver();
  EXPECT_EQ(ReadWholeFile(settings), "mode:\t\tone\nselected:\t0\nprograms:\t\t\t\t\t\t\t      \\\n"
                                     "\t\t\"Pluvo Screen Saver\"\t'" + saver + "' /s\t\t\t    \\n\n");

  const std::string entry = *ReadWholeFile(Installer::GetScreenSaverEntryPath());
  // TryExec takes the bare path, while Exec quotes it because of the blank.
  EXPECT_NE(entry.find("TryExec=" + saver + "\nExec=\"" + saver + "\" /s\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Categories=Screensaver;\n"), std::string::npos);
}

TEST(DesktopEntry, ExecArgumentsAreQuotedAsTheFormatAsks) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/pluvo-screen-saver", "/usr/bin/pluvo-screen-saver"},
      {"/c", "/c"},
      {"/home/a b/x", "\"/home/a b/x\""},
      {"say \"hi\" $HOME `x` \\", "\"say \\\"hi\\\" \\$HOME \\`x\\` \\\\\""},
      {"100%", "100%%"},
      {"", "\"\""},
  };
  for (const auto& [argument, quoted] : cases) EXPECT_EQ(Installer::QuoteExecArgument(argument), quoted);
  // The string escapes come after the quoting: one backslash is four in the file.
  Installer::DesktopEntry entry;
  entry.name = "N";
  entry.exec = {"/a b\\c"};
  // "/a b\c" is quoted as "/a b\\c" (two backslashes); the string escape then doubles each again,
  // giving four.
  EXPECT_NE(Installer::FormatDesktopEntry(entry).find("Exec=\"/a b\\\\\\\\c\"\n"), std::string::npos);
  // The shell form closes the single quote, adds an escaped quote and reopens it.
  EXPECT_EQ(Installer::ShellQuote("it's"), "'it'\\''s'");
}

TEST_F(Installation, InstalledFileIsFoundInItsScope) {
  for (const Scope scope : {Scope::User, Scope::Machine}) {
    Installer::SetScope(scope);
    Installer::CreateSystemDirectory();
    std::ofstream(Installer::GetScreenSaverPath()) << "program";
  }
  Installer::SetScope(Scope::Machine);
  Scope found = Scope::Machine;
  // The ".." is resolved, so the path still matches the User-scope file.
  ASSERT_TRUE(Installer::FindScopeOfInstalledFile(Home(".local/bin/../bin/pluvo-screen-saver"), found));
  EXPECT_EQ(found, Scope::User);
  EXPECT_EQ(Installer::GetScope(), Scope::Machine) << "the search leaves the scope as it was";
  ASSERT_TRUE(Installer::FindScopeOfInstalledFile(home_.Path("usr/local/bin/pluvo-screen-saver"), found));
  EXPECT_EQ(found, Scope::Machine);
  fs::copy_file(Installer::GetScreenSaverPath(), Home("pluvo-screen-saver"));
  // The copy is byte-identical, yet it is not found, so the match goes by location, not content.
  EXPECT_FALSE(Installer::FindScopeOfInstalledFile(Home("pluvo-screen-saver"), found)) << "a copy is not it";
  EXPECT_FALSE(Installer::FindScopeOfInstalledFile(Home("missing"), found));
}

}  // namespace
