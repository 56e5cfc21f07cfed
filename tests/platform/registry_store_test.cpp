/*
 * Tests a store that keeps registry keys as folders and values as files under XDG configuration
 * roots. It covers how the roots come from the environment, how values are read and written, and
 * the refusal of names that would leave their folder. It also covers errno reporting, treating
 * anything but a regular file as no value, and deleting keys. SetUp makes a fresh folder in /tmp
 * and points the XDG variables into it; TearDown removes it. A key path begins with Software,
 * which stands for the root folder itself.
 */
#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pluvo-registry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    fs::create_directories(home_ / "config");
    setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
    // The relative entry is passed over, so the machine root becomes home_/machine, as the file
    // layout checked in the tests below shows.
    setenv("XDG_CONFIG_DIRS", ("relative/ignored:" + (home_ / "machine").string() + ":/etc/xdg").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(home_); }

  std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path home_;
};

TEST_F(RegistryStoreTest, RootsFollowTheXdgVariables) {
  struct Case {
    const char* configHome;
    const char* configDirs;
    const char* home;
    std::string user, machine;
  };
  // An empty variable counts as unset. A relative XDG_CONFIG_HOME falls back to HOME/.config, and
  // a relative XDG_CONFIG_DIRS entry is skipped in favour of /m2. With neither HOME nor a config
  // home the user root is empty, and a list of only separators gives /etc/xdg.
  const Case cases[] = {
      {"/c", "/m1:/m2", "/h", "/c", "/m1"},
      {nullptr, nullptr, "/h", "/h/.config", "/etc/xdg"},
      {"", "", "/h", "/h/.config", "/etc/xdg"},
      {"relative", "rel:/m2", "/h", "/h/.config", "/m2"},  // relative paths are not valid there
      {nullptr, "::", nullptr, "", "/etc/xdg"},
  };
  for (const Case& c : cases) {
    // A null value unsets the variable, so no case inherits the previous case's environment.
    auto set = [](const char* name, const char* value) {
      value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    };
    set("XDG_CONFIG_HOME", c.configHome);
    set("XDG_CONFIG_DIRS", c.configDirs);
    set("HOME", c.home);
    EXPECT_EQ(Registry::SoftwareFolder(Registry::Root::kCurrentUser), c.user);
    EXPECT_EQ(Registry::SoftwareFolder(Registry::Root::kLocalMachine), c.machine);
  }
}

TEST_F(RegistryStoreTest, KeysAreFoldersAndValuesAreFiles) {
  Registry::Key key;
  // A key that does not exist yet reads as ENOENT and leaves the handle closed.
  EXPECT_EQ(Registry::OpenKeyForReading(Registry::Root::kLocalMachine, "Software\\Veltrane\\Pluvo", key), ENOENT);
  EXPECT_FALSE(key.IsOpen());
  // The key is created with its first part in capitals and opened again as Software, and both
  // spellings reach the same folder.
  ASSERT_EQ(Registry::CreateKey(Registry::Root::kLocalMachine, "SOFTWARE\\Veltrane\\Pluvo", key), 0);
  const Bytes value = {0, 1, 2, 0, 255};
  ASSERT_EQ(Registry::SetValue(key, "Configuration", value), 0);
  // The Software part maps onto the root, so the value is the single file
  // machine/Veltrane/Pluvo/Configuration.
  EXPECT_EQ(FilesIn(home_ / "machine/Veltrane/Pluvo"), std::vector<std::string>{"Configuration"});

  Registry::Key reading;
  ASSERT_EQ(Registry::OpenKeyForReading(Registry::Root::kLocalMachine, "Software\\Veltrane\\Pluvo", reading), 0);
  // The buffer is prefilled so the test sees the value replace its contents rather than add to
  // them.
  Bytes read = {9};
  EXPECT_EQ(Registry::QueryValue(reading, "Configuration", read), 0);
  EXPECT_EQ(read, value);
  // A missing value gives ENOENT and empties the buffer.
  EXPECT_EQ(Registry::QueryValue(reading, "Missing", read), ENOENT);
  EXPECT_TRUE(read.empty());

  // Replacing keeps no trace of the old value and leaves no temporary file behind.
  ASSERT_EQ(Registry::SetValue(key, "Configuration", Bytes{}), 0);
  // An empty value reads back as status 0 with no bytes, which tells it apart from a missing
  // value.
  EXPECT_EQ(Registry::QueryValue(reading, "Configuration", read), 0);
  EXPECT_TRUE(read.empty());
  EXPECT_EQ(FilesIn(home_ / "machine/Veltrane/Pluvo"), std::vector<std::string>{"Configuration"});
  // The user scope is another tree.
  EXPECT_EQ(Registry::OpenKeyForReading(Registry::Root::kCurrentUser, "Software\\Veltrane\\Pluvo", reading), ENOENT);
  EXPECT_FALSE(reading.IsOpen());
}

TEST_F(RegistryStoreTest, NamesThatWouldLeaveTheirFolderAreRefused) {
  // These are refused: a .. part, a slash inside a part, a . part, an empty part at the end or in
  // the middle, a root other than Software, an empty path, and a name that only begins with the
  // word Software.
  const char* badKeys[] = {"Software\\..\\x", "Software\\a/b", "Software\\.", "Software\\",
                           "Software\\a\\\\b", "Other\\x", "", "Softwarex\\y"};
  for (const char* path : badKeys) {
    Registry::Key key;
    EXPECT_EQ(Registry::CreateKey(Registry::Root::kCurrentUser, path, key), EINVAL) << path;
    EXPECT_EQ(Registry::OpenKeyForReading(Registry::Root::kCurrentUser, path, key), EINVAL) << path;
  }
  // A refusal creates nothing, either in the user tree or beside it.
  EXPECT_TRUE(FilesIn(home_ / "config").empty());
  EXPECT_EQ(FilesIn(home_), (std::vector<std::string>{"config"}));

  Registry::Key key;
  ASSERT_EQ(Registry::CreateKey(Registry::Root::kCurrentUser, "Software\\V", key), 0);
  Bytes bytes;
  // Value names that are empty, start with a dot, hold a slash or are dot entries are refused for
  // both writing and reading.
  for (const char* name : {"", ".hidden", "a/b", "..", "."}) {
    EXPECT_EQ(Registry::SetValue(key, name, Bytes{1}), EINVAL) << name;
    EXPECT_EQ(Registry::QueryValue(key, name, bytes), EINVAL) << name;
  }
  EXPECT_TRUE(FilesIn(home_ / "config/V").empty());
}

TEST_F(RegistryStoreTest, FailuresReportTheirErrno) {
  // A plain file where the Veltrane folder would be makes creating a key below it and opening it
  // both fail with ENOTDIR.
  std::ofstream(home_ / "config/Veltrane") << "a file where a key should be";
  Registry::Key key;
  EXPECT_EQ(Registry::CreateKey(Registry::Root::kCurrentUser, "Software\\Veltrane\\P", key), ENOTDIR);
  EXPECT_EQ(Registry::OpenKeyForReading(Registry::Root::kCurrentUser, "Software\\Veltrane", key), ENOTDIR);
  EXPECT_FALSE(key.IsOpen());

  ASSERT_EQ(Registry::CreateKey(Registry::Root::kCurrentUser, "Software\\K", key), 0);
  fs::create_directory(home_ / "config/K/Value");  // a folder where a value should be
  // Writing a value over a folder fails with EISDIR and leaves the folder in place.
  EXPECT_EQ(Registry::SetValue(key, "Value", Bytes{1, 2}), EISDIR);
  EXPECT_EQ(FilesIn(home_ / "config/K"), std::vector<std::string>{"Value"});

  // DeleteEmptyKey refuses a key that holds anything. Once the folder is emptied, it removes the
  // key.
  EXPECT_EQ(Registry::DeleteEmptyKey(Registry::Root::kCurrentUser, "Software\\K"), ENOTEMPTY);
  fs::remove(home_ / "config/K/Value");
  EXPECT_EQ(Registry::DeleteEmptyKey(Registry::Root::kCurrentUser, "Software\\K"), 0);
  EXPECT_FALSE(fs::exists(home_ / "config/K"));
}

// Reads the value on another thread; when it has not returned in time, a writer opens the
// FIFO (if that is what is there) so the reader wakes and the test fails instead of hanging.
int QueryWithoutHanging(const Registry::Key& key, const fs::path& file, Bytes& bytes) {
  // The lambda holds key and bytes by reference. The get call below waits for the thread, so
  // neither is still in use after this function returns.
  auto reading = std::async(std::launch::async, [&] { return Registry::QueryValue(key, "Value", bytes); });
  if (reading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
    ADD_FAILURE() << "reading " << file << " blocked";
    // Opening the FIFO for writing lets a reader stuck in its open go on, and after the close it
    // sees end of file. With O_NONBLOCK and no reader the open fails, and nothing is closed.
    const int writer = open(file.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
  }
  return reading.get();
}

TEST_F(RegistryStoreTest, AnythingButARegularFileReadsAsNoValueWithoutWaiting) {
  Registry::Key key;
  ASSERT_EQ(Registry::CreateKey(Registry::Root::kCurrentUser, "Software\\K", key), 0);
  const fs::path value = home_ / "config/K/Value";
  // A FIFO blocks a reader's open and /dev/zero never ends. /dev/null and a folder are not regular
  // files either.
  const std::function<void()> makers[] = {
      [&] { ASSERT_EQ(mkfifo(value.c_str(), 0600), 0); },
      [&] { fs::create_symlink("/dev/null", value); },  // a device
      [&] { fs::create_symlink("/dev/zero", value); },  // a device that never ends
      [&] { fs::create_directory(value); },
  };
  for (const auto& make : makers) {
    make();
    Bytes bytes = {7};
    // Each one must read as ENOENT with the buffer emptied, not as the bytes of whatever is there.
    EXPECT_EQ(QueryWithoutHanging(key, value, bytes), ENOENT) << value;
    EXPECT_TRUE(bytes.empty());
    // This removes the link itself or the empty folder, so the next maker starts from nothing.
    fs::remove(value);
  }
  // A FIFO in place of the key is no key, and is not waited on either.
  ASSERT_EQ(mkfifo((home_ / "config/F").c_str(), 0600), 0);
  Registry::Key fifoKey;
  // Opening and creating both find something other than a folder at the key's place and report
  // ENOTDIR.
  EXPECT_EQ(Registry::OpenKeyForReading(Registry::Root::kCurrentUser, "Software\\F", fifoKey), ENOTDIR);
  EXPECT_EQ(Registry::CreateKey(Registry::Root::kCurrentUser, "Software\\F", fifoKey), ENOTDIR);
}

TEST_F(RegistryStoreTest, CreatesAMissingConfigHome) {
  // Points the user root at a folder that does not exist yet.
  setenv("XDG_CONFIG_HOME", (home_ / "fresh").c_str(), 1);
  Registry::Key key;
  ASSERT_EQ(Registry::CreateKey(Registry::Root::kCurrentUser, "Software\\A\\B", key), 0);
  EXPECT_TRUE(fs::is_directory(home_ / "fresh/A/B"));
  // The created root is owner-only: read, write and search for the user and nothing for anyone
  // else.
  EXPECT_EQ(fs::status(home_ / "fresh").permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace

namespace {

TEST_F(RegistryStoreTest, DeletingAKeyTakesItsValuesButNotKeysBelowIt) {
  const Registry::Root root = Registry::Root::kCurrentUser;
  Registry::Key key, below;
  ASSERT_EQ(Registry::CreateKey(root, "Software\\Veltrane\\Uninstall\\Pluvo", key), 0);
  ASSERT_EQ(Registry::SetValue(key, "UninstallString", Bytes{'x', 0}), 0);
  ASSERT_EQ(Registry::SetValue(key, "DisplayName", Bytes{'y', 0}), 0);
  ASSERT_EQ(Registry::CreateKey(root, "Software\\Veltrane\\Uninstall\\Pluvo\\Below", below), 0);

  // A subkey blocks DeleteKey with ENOTEMPTY, and nothing is removed, values included.
  EXPECT_EQ(Registry::DeleteKey(root, "Software\\Veltrane\\Uninstall\\Pluvo"), ENOTEMPTY);
  EXPECT_EQ(FilesIn(home_ / "config/Veltrane/Uninstall/Pluvo"),
            (std::vector<std::string>{"Below", "DisplayName", "UninstallString"}));

  ASSERT_EQ(Registry::DeleteEmptyKey(root, "Software\\Veltrane\\Uninstall\\Pluvo\\Below"), 0);
  // With the subkey gone, DeleteKey removes the values and the folder.
  EXPECT_EQ(Registry::DeleteKey(root, "Software\\Veltrane\\Uninstall\\Pluvo"), 0);
  EXPECT_FALSE(fs::exists(home_ / "config/Veltrane/Uninstall/Pluvo"));
  // Deleting the key a second time reports ENOENT.
  EXPECT_EQ(Registry::DeleteKey(root, "Software\\Veltrane\\Uninstall\\Pluvo"), ENOENT);
  // Software alone names the root, which DeleteKey refuses with EINVAL.
  EXPECT_EQ(Registry::DeleteKey(root, "Software"), EINVAL) << "the root itself is never deleted";
  EXPECT_EQ(Registry::DeleteKey(root, "Software\\..\\x"), EINVAL);
}

}  // namespace
