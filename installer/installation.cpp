/*
 * Computes every installed location from the scope and the string base, and carries out the single
 * actions that the step runner and the wizard call. The scope is cached in gScope. It is decided
 * once from the effective user id unless SetScope sets it, and every path builder reads it on each
 * call, so FindScopeOfInstalledFile can switch the scope for a moment and then restore it.
 * Resource files are written in place with open and write. Desktop entries, the internet shortcut
 * and the XScreenSaver settings go through Platform::WriteFileAtomically. Shortcuts are
 * DesktopEntry values for FormatDesktopEntry, and CommandFor decides whether a target runs itself
 * or goes through xdg-open.
 */
#include "installer/installation.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/resources.h"
#include "installer/desktop_entry_xdg.h"
#include "platform/atomic_file.h"
#include "platform/command_line.h"
#include "platform/process_start.h"
#include "platform/xdg_places.h"

namespace Installer {
namespace {

// Added to every offset by GetString; it is zero until SetStringBase runs, so strings fetched
// earlier use the bare offsets.
uint16_t gStringBase = 0;
// Empty until the first GetScope or SetScope; once set, GetScope never reads the effective user id
// again.
std::optional<Scope> gScope;

// Starts with a slash because GetIconPath appends it directly to the program folder.
constexpr char kProgramFolderIcon[] = "/Screen Saver Icon.png";

// Only the first %s is replaced, and a pattern without one comes back whole and untruncated; for
// example, "A%sB" with path "/x" gives "A/xB", then at most 1023 characters are kept.
std::string Format(uint16_t offset, const std::string& path) {
  const std::string pattern = GetString(offset);
  std::string text;
  const size_t at = pattern.find("%s");
  if (at == std::string::npos) return pattern;
  text = pattern.substr(0, at) + path + pattern.substr(at + 2);
  return text.substr(0, 1023);  // the message buffer holds 1024 characters
}

// Any kind of entry counts; stat follows symbolic links, so a dangling link counts as missing.
bool Exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// mkdir -p; true when the folder stands at the end.
bool MakeFolders(const std::string& path, mode_t mode = 0755) {
  // Tries mkdir on each ancestor, starting after the leading slash, and ignores every failure;
  // only the final IsDirectory check decides the result. For example, "/a/b/c" tries "/a" and
  // "/a/b" here, then the full path below.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), mode);
  }
  mkdir(path.c_str(), mode);
  return IsDirectory(path);
}

// Appends one NUL byte, so "ab" is stored as 3 bytes that end in a terminator.
std::string RegistryString(const std::string& text) { return text + std::string(1, '\0'); }

// The result of Registry::SetValue is not used, so these values report nothing, as the header
// states.
void SetStringValue(const Registry::Key& key, const char* name, const std::string& text) {
  const std::string bytes = RegistryString(text);
  Registry::SetValue(key, name, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// A shortcut's Exec line: programs run, anything else goes to the desktop's opener.
std::vector<std::string> CommandFor(const std::string& target, const std::string& arguments) {
  std::vector<std::string> command;
  struct stat status {};
  // A bare name counts as a program when PATH finds it; a name with a slash must be a regular file
  // this process may execute. A ReadMe.txt path (not executable) or the web address (stat fails)
  // therefore gets xdg-open in front.
  const bool isProgram = target.find('/') == std::string::npos
                             ? !Places::FindInPath(target).empty()
                             : stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                                   access(target.c_str(), X_OK) == 0;
  if (!isProgram) command.push_back("xdg-open");
  command.push_back(target);
  // Quoting inside `arguments` groups words, and each resulting word becomes its own Exec argument
  // for FormatDesktopEntry to quote.
  for (std::string& word : Platform::SplitCommandText(arguments)) command.push_back(std::move(word));
  return command;
}

// The settings of the desktop's screen-saver host, or the saver's own settings dialog.
std::vector<std::string> ScreenSaverSettingsCommand() {
  // The settings tools are looked up in PATH with the newer name first; when neither is there, the
  // saver itself runs with "/c".
  for (const char* settings : {"xscreensaver-settings", "xscreensaver-demo"}) {
    if (!Places::FindInPath(settings).empty()) return {settings};
  }
  return {GetScreenSaverPath(), "/c"};
}

// Gives the file name without its last extension: "/a/Read Me.desktop" gives "Read Me". A path
// without '/' is taken whole, because npos plus one wraps to zero.
std::string StemOf(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// xscreensaver-settings finds a program's description by the file name of the command's first
// word as written, quotes and all: the path is quoted only when the shell needs it to be.
std::string XScreenSaverWord(const std::string& path) {
  // For example, "/home/u/.local/bin/x" uses only the listed characters and stays bare, while a
  // path containing a space goes through ShellQuote. An empty path is quoted as well, so the first
  // word is never empty.
  const bool plain = path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789_+-=.,:/@%") == std::string::npos;
  return plain && !path.empty() ? path : ShellQuote(path);
}

}  // namespace

// The text comes from kRegistryError under the current base, so SetStringBase must run before any
// Error is built.
Error::Error() : BasicError(GetString(kRegistryError)) {}

void SetStringBase(uint16_t base) { gStringBase = base; }

// The uint16_t cast wraps any sum above 65535.
std::string GetString(uint16_t offset) { return Resources::GetString(uint16_t(gStringBase + offset)); }

Scope GetScope() {
  // Root, meaning effective uid 0, installs for the machine; the choice is made on first use and
  // then kept.
  if (!gScope) gScope = geteuid() == 0 ? Scope::Machine : Scope::User;
  return *gScope;
}

void SetScope(Scope scope) { gScope = scope; }

Registry::Root GetRegistryRoot() {
  // The registry root, like every path, follows the scope, so switching the scope moves every
  // location at once.
  return GetScope() == Scope::Machine ? Registry::Root::kLocalMachine : Registry::Root::kCurrentUser;
}

std::string GetPrefix() {
  return GetScope() == Scope::Machine ? Places::SystemPrefix() : Places::Home() + "/.local";
}

std::string GetSystemDirectory() { return GetPrefix() + "/bin"; }
std::string GetScreenSaverPath() { return GetSystemDirectory() + "/" + kScreenSaverFileName; }
std::string GetOldScreenSaverPath() { return GetSystemDirectory() + "/pluvo.scr"; }
std::string GetProgramFolder() { return GetPrefix() + "/share/" + GetString(kProductName); }
std::string GetLicensePath() { return GetProgramFolder() + "/License.txt"; }
std::string GetReadMePath() { return GetProgramFolder() + "/ReadMe.txt"; }
std::string GetHistoryPath() { return GetProgramFolder() + "/History.txt"; }
std::string GetUninstallerPath() { return GetProgramFolder() + "/Uninstall"; }
std::string GetInternetShortcutPath() { return GetProgramFolder() + "/Veltrane.url"; }
std::string GetIconPath() { return GetProgramFolder() + kProgramFolderIcon; }

// As a side effect this creates the applications folder, whatever the scope, but not the product
// subfolder, which CreateProgramIcons makes; every GetStartMenuShortcutPath call passes through
// here.
std::string GetStartMenuFolder() {
  const std::string programs = Places::DataHome() + "/applications";
  if (!IsDirectory(programs)) MakeFolders(programs);
  return programs + "/" + GetString(kProductName);
}

std::string GetStartMenuShortcutPath(uint16_t nameOffset) {
  return GetStartMenuFolder() + "/" + GetString(nameOffset) + ".desktop";
}

std::string GetDesktopShortcutPath() {
  return Places::DesktopFolder() + "/" + GetString(kProductName) + ".desktop";
}

// Unlike the menu folder, this follows the scope's prefix.
std::string GetScreenSaverEntryPath() {
  return GetPrefix() + "/share/applications/screensavers/" + kScreenSaverFileName + ".desktop";
}

// Built once, on the first call, so a later change of string base does not change the key.
const std::string& GetUninstallKey() {
  static const std::string key = "Software\\Veltrane\\Uninstall\\" + GetString(kProductName);
  return key;
}

// Device and inode are compared, so a link or any other name for the installed file matches. Only
// regular files qualify, and on false `scope` is left untouched. User is tried first, and `found`
// keeps that answer when both scopes lead to the same file; the caller's scope is always restored.
bool FindScopeOfInstalledFile(const std::string& path, Scope& scope) {
  struct stat file {};
  if (stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
  const Scope saved = GetScope();
  bool found = false;
  for (const Scope candidate : {Scope::User, Scope::Machine}) {
    SetScope(candidate);
    struct stat installed {};
    if (!found && stat(GetScreenSaverPath().c_str(), &installed) == 0 &&
        installed.st_dev == file.st_dev && installed.st_ino == file.st_ino) {
      scope = candidate;
      found = true;
    }
  }
  SetScope(saved);
  return found;
}

bool HasMachineWriteAccess() {
  // The nearest folder that exists must take new entries.
  std::string path = Registry::SoftwareFolder(GetRegistryRoot());
  // Walks up to the nearest existing ancestor, because the missing folders would be created inside
  // it. For example, with .../a/b missing and .../a present, the answer is whether .../a is a
  // directory this process may write and search. Any stat error other than ENOENT gives false.
  while (!path.empty()) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
      return S_ISDIR(status.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
    }
    if (errno != ENOENT) return false;
    const size_t slash = path.rfind('/');
    // A slash at index 0 means the parent is the root itself.
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
  return false;
}

void CreateSystemDirectory() { MakeFolders(GetSystemDirectory()); }

void WriteResourceFile(uint16_t id, const std::string& path) {
  const uint8_t* bytes = Resources::GetData(id);
  const size_t size = Resources::GetDataSize(id);
  // Programs are executable. A running program cannot be truncated (ETXTBSY), as a program in
  // use cannot be replaced: the caller then asks the user to close it.
  const bool program = size >= 4 && bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F';
  const mode_t mode = program ? 0755 : 0644;
  // Writes in place with O_TRUNC rather than through a temporary file, so the file keeps its
  // inode; O_NOFOLLOW refuses a symbolic link as the last component.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) throw BasicError(Format(kCannotCreateFile, path));
  // The mode given to open applies only to a newly created file and is masked by the umask; fchmod
  // sets it exactly, existing files included.
  fchmod(fd, mode);
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, bytes + written, size - written);
    // Interrupted writes are retried and short writes continue from where they stopped; a zero or
    // failing write ends the loop, and the shortfall raises kCannotWriteFile after the descriptor
    // is closed.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += size_t(n);
  }
  close(fd);
  if (written < size) throw BasicError(Format(kCannotWriteFile, path));
}

void RegisterUninstaller() {
  Registry::Key key;
  // Only a failure to create the key throws; the two values are then written without checks.
  if (Registry::CreateKey(GetRegistryRoot(), GetUninstallKey(), key) != 0) throw Error();
  // Built by appending: a literal prepended to a temporary string draws a bogus -Wrestrict
  // from GCC 12 (GCC bug 105329).
  std::string command = "\"";
  // The path is double-quoted so that spaces survive, giving "\"<path>\" /uninstall".
  command.append(GetScreenSaverPath()).append("\" /uninstall");
  SetStringValue(key, "UninstallString", command);
  SetStringValue(key, "DisplayName", GetString(kProductName));
}

void CreateProgramFolder() {
  const std::string folder = GetProgramFolder();
  // Any entry at that path counts as done. Parent folders are made without checks, and only a
  // failure of the last mkdir raises kCannotCreateProgramFolder.
  if (Exists(folder)) return;
  MakeFolders(GetPrefix() + "/share");
  if (mkdir(folder.c_str(), 0755) != 0) throw BasicError(Format(kCannotCreateProgramFolder, folder));
}

void WriteInternetShortcut(const std::string& path, const std::string& address) {
  // Lines end in CRLF: the bare address first, then an [InternetShortcut] group whose URL= repeats
  // it.
  const std::string text = address + "\r\n\r\n[InternetShortcut]\r\nURL=" + address + "\r\n";
  Platform::WriteFileAtomically(path, text, 0644);
}

int CreateShellLink(const std::string& description, const std::string& linkPath,
                    const std::string& target, const std::string& iconFile,
                    const std::string& arguments, const std::string& workingDirectory) {
  DesktopEntry entry;
  // The shown name is the shortcut's file name without ".desktop", that is, the string
  // GetStartMenuShortcutPath built the path from.
  entry.name = StemOf(linkPath);
  entry.comment = description;
  entry.exec = CommandFor(target, arguments);
  entry.workingDirectory = workingDirectory;
  entry.icon = iconFile;
  // Executable, as desktops want of a launcher they are to trust.
  return Platform::WriteFileAtomically(linkPath, FormatDesktopEntry(entry), 0755);
}

void CreateProgramIcons() {
  const std::string folder = GetStartMenuFolder();
  // Only the product subfolder's creation is checked here; each CreateShellLink result below is
  // dropped, so a shortcut that fails does not stop the installation.
  if (!IsDirectory(folder) && mkdir(folder.c_str(), 0755) != 0) {
    throw BasicError(GetString(kCannotCreateProgramIcons));
  }
  CreateShellLink(GetString(kUninstallDescription), GetStartMenuShortcutPath(kUninstallName),
                  GetUninstallerPath(), "", "", GetSystemDirectory());
  // Desktops open web addresses, not internet shortcut files: the entry opens the address the
  // shortcut file holds.
  CreateShellLink(GetString(kWebSiteDescription), GetStartMenuShortcutPath(kWebSiteName),
                  kWebSiteAddress, "", "", "");
  CreateShellLink(GetString(kReadMeDescription), GetStartMenuShortcutPath(kReadMeName),
                  GetReadMePath(), "", "", "");
  CreateShellLink(GetString(kLicenseDescription), GetStartMenuShortcutPath(kLicenseName),
                  GetLicensePath(), "", "", "");
  CreateShellLink(GetString(kHistoryDescription), GetStartMenuShortcutPath(kHistoryName),
                  GetHistoryPath(), "", "", "");
  const std::vector<std::string> settings = ScreenSaverSettingsCommand();
  std::string arguments;
  // The first word becomes the target; the rest are quoted and joined with spaces, so CommandFor
  // splits them back into the same words. For example, {saver, "/c"} gives the target saver with
  // "/c" as its only argument.
  for (size_t i = 1; i < settings.size(); ++i) arguments += (i > 1 ? " " : "") + Platform::QuoteCommandArgument(settings[i]);
  CreateShellLink(GetString(kOpenSaverName), GetStartMenuShortcutPath(kOpenSaverName), settings[0],
                  GetIconPath(), arguments, "");
  // Opens the finished menu folder in the desktop once every entry exists.
  Platform::OpenInDesktop(folder);
}

void CreateDesktopShortcut() {
  // Only onto a desktop folder that exists: it is not made for us.
  if (!IsDirectory(Places::DesktopFolder())) return;
  CreateShellLink(GetString(kDesktopDescription), GetDesktopShortcutPath(), GetScreenSaverPath(),
                  GetIconPath(), "", "");
}

void SetDefaultScreenSaver() {
  const std::string saver = GetScreenSaverPath();
  // XScreenSaver: the user's settings file.
  const std::string settingsPath = Places::Home() + "/.xscreensaver";
  std::string settings;
  // A missing settings file starts from empty text with mode 0644; an existing file keeps its
  // permission bits when it is replaced as a whole.
  mode_t mode = 0644;
  if (std::ifstream file{settingsPath, std::ios::binary}) {
    std::ostringstream text;
    text << file.rdbuf();
    settings = text.str();
    struct stat status {};
    if (stat(settingsPath.c_str(), &status) == 0) mode = status.st_mode & 07777;
  }
  Platform::WriteFileAtomically(
      settingsPath, SelectXScreenSaverProgram(settings, GetString(kProductName), XScreenSaverWord(saver) + " /s"), mode);

  // The hosts that list screen savers as desktop entries (xfce4-screensaver, mate-screensaver).
  const std::string entryPath = GetScreenSaverEntryPath();
  // Creates the screensavers folder first; the results of both the folder creation and the write
  // are dropped.
  MakeFolders(entryPath.substr(0, entryPath.rfind('/')));
  Platform::WriteFileAtomically(entryPath, FormatDesktopEntry(ScreenSaverEntry(saver, GetIconPath())), 0644);
}

DesktopEntry ScreenSaverEntry(const std::string& saver, const std::string& icon) {
  DesktopEntry entry;
  entry.name = GetString(kProductName);
  entry.comment = GetString(kDesktopDescription);
  // By the desktop entry standard, TryExec lets a host ignore the entry when the saver file is
  // missing or not executable.
  entry.tryExec = saver;
  entry.exec = {saver, "/s"};
  entry.icon = icon;
  entry.categories = "Screensaver;";
  // Listed by the hosts' own menus; no other desktop's menu shows a screen saver as an
  // application. NoDisplay would hide it from the hosts' menus too.
  entry.onlyShowIn = "MATE;XFCE;";
  return entry;
}

}  // namespace Installer
