/*
 * Tests saving and loading the configuration against a temporary home with a user root and a
 * machine root, which the XDG variables point at. Each test writes or damages the stored value
 * files directly, calls the Configuration functions, and then compares bytes on disk or the
 * options in the global record. StoredForm builds the expected bytes: a 32-bit version followed by
 * the options block. Permission cases run the save in an unprivileged child process. A kill test
 * forks endless savers and kills them at random moments to show the value file is always whole.
 */
#include "foundation/configuration.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The exact bytes a save should give: the version as a 32-bit integer, then the options' own
// serialisation; 1024 is what SaveConfiguration writes, as the first test checks.
Bytes StoredForm(const ScreenSaverOptionsStorage& options, int32_t version = 1024) {
  MemoryStream stream;
  stream.WriteInt32(version);
  options.Write(stream);
  return stream.Bytes();
}

// Options that differ by density and picture paths; the path letter comes from density, e.g.
// density 11 gives paths of 'l' repeated pathLength times, and density 1 with 1000 paths of 1000
// characters gives a block near a megabyte.
ScreenSaverOptionsStorage Sample(int32_t density, size_t pictures = 1, size_t pathLength = 20) {
  ScreenSaverOptionsStorage options;
  options.SetDensity(density);
  options.SetPictures(PictureList(pictures, std::string(pathLength, 'a' + density % 26)));
  return options;
}

// A temporary home with both configuration roots, and a fresh record for every test.
class ConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pluvo-configuration-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    // Group and others may search the home, so an unprivileged child can reach the folders below
    // it.
    fs::permissions(home_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(home_ / "user");
    fs::create_directories(home_ / "machine");
    // Both roots are redirected through the environment, so the configuration code touches only
    // this home.
    setenv("XDG_CONFIG_HOME", (home_ / "user").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (home_ / "machine").c_str(), 1);
    // A fresh record, so options left by an earlier test cannot leak into the saved bytes.
    Configuration::GetConfigurationRecord().options = std::make_unique<ScreenSaverOptionsStorage>();
  }
  void TearDown() override {
    // Tests take write or search permission away from folders; it is given back everywhere first,
    // or remove_all could fail on them.
    fs::permissions(home_, fs::perms::all, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(home_)) {
      if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    fs::remove_all(home_);
  }

  // Where a scope's stored value lives; its parent folder is the key.
  fs::path Value(const char* scope) { return home_ / scope / "Veltrane/Pluvo Screen Saver/Configuration"; }
  fs::path Key(const char* scope) { return Value(scope).parent_path(); }

  fs::path home_;
};

TEST_F(ConfigurationTest, SavingWritesTheVersionAndTheOptionsBlock) {
  Configuration::SaveConfiguration(true);
  const Bytes stored = ReadFile(Value("user"));
  ASSERT_EQ(stored.size(), 97u);
  // The version 1024 leads the block, least significant byte first.
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 4), (Bytes{0x00, 0x04, 0x00, 0x00}));
  EXPECT_EQ(stored, StoredForm(ScreenSaverOptionsStorage()));
  // A user save must leave the machine scope untouched.
  EXPECT_FALSE(fs::exists(Value("machine")));
  Configuration::SaveConfiguration(false);
  EXPECT_EQ(ReadFile(Value("machine")), stored);
  EXPECT_EQ(Configuration::KeyPath(), "Software\\Veltrane\\Pluvo Screen Saver");
}

TEST_F(ConfigurationTest, LoadingPicksTheScopeAndHonoursTheVersion) {
  const ScreenSaverOptionsStorage user = Sample(11), machine = Sample(22);
  const ScreenSaverOptionsStorage defaults;
  const ScreenSaverOptionsStorage earlier = Sample(33);  // in the record before loading
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const ScreenSaverOptionsStorage& expected;
  };
  // Each case starts with no key in either scope and the record holding 'earlier', so expecting
  // 'earlier' proves the load left the record alone. A user key shadows the machine's value even
  // without a value of its own; versions below 512 keep the record; a value holding only the
  // version resets the options to defaults.
  const Case cases[] = {
      {"both scopes: the user's wins",
       [&] { WriteFile(Value("user"), StoredForm(user)); WriteFile(Value("machine"), StoredForm(machine)); },
       user},
      {"user key without value still wins",
       [&] { fs::create_directories(Key("user")); WriteFile(Value("machine"), StoredForm(machine)); },
       earlier},
      {"no user key: the machine's",
       [&] { WriteFile(Value("machine"), StoredForm(machine)); }, machine},
      {"version 256 loads nothing from the block",
       [&] { WriteFile(Value("user"), StoredForm(user, 256)); }, earlier},
      {"version 511 loads nothing", [&] { WriteFile(Value("user"), StoredForm(user, 511)); }, earlier},
      {"version 512 loads the block", [&] { WriteFile(Value("user"), StoredForm(user, 512)); }, user},
      {"empty value", [&] { WriteFile(Value("user"), {}); }, earlier},
      {"value too short for the version", [&] { WriteFile(Value("user"), {0x00, 0x04}); }, earlier},
      {"only the version", [&] { WriteFile(Value("user"), {0x00, 0x04, 0, 0}); }, defaults},
  };
  for (const Case& c : cases) {
    // Both scopes are cleared per case, so files from the previous arrange cannot affect this one.
    fs::remove_all(home_ / "user/Veltrane");
    fs::remove_all(home_ / "machine/Veltrane");
    Configuration::GetConfigurationRecord().options = std::make_unique<ScreenSaverOptionsStorage>(earlier);
    c.arrange();
    ASSERT_NO_THROW(Configuration::LoadConfiguration()) << c.name;
    EXPECT_EQ(*Configuration::GetOptionsStorage(), c.expected) << c.name;
  }
}

TEST_F(ConfigurationTest, NoKeyInEitherScopeIsAnError) {
  EXPECT_FALSE(Configuration::ConfigurationExists(true));
  EXPECT_FALSE(Configuration::ConfigurationExists(false));
  try {
    Configuration::LoadConfiguration();
    FAIL() << "nothing thrown";
  } catch (const Configuration::NotFoundError& error) {
    EXPECT_STREQ(error.what(), "Configuration doesn't exist!");
  }
  // ReadConfiguration throws the same error when the key is missing.
  EXPECT_THROW(Configuration::ReadConfiguration(true), Configuration::NotFoundError);
  // Only the key is tested, not the value.
  fs::create_directories(Key("machine"));
  EXPECT_TRUE(Configuration::ConfigurationExists(false));
  // An existing key without a value reads as empty bytes, not as an error.
  EXPECT_TRUE(Configuration::ReadConfiguration(false)->Bytes().empty());
}

// Runs `attempt` in a child without root's power to ignore permissions, and returns the text
// of the error it raised ("" if none).
std::string ErrorTextUnprivileged(const std::function<void()>& attempt) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "pipe failed";
  // The attempt runs in a fork, so dropping privileges leaves the test process as it was.
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    // Only root drops privileges, in the order groups, group, user, because after setuid the first
    // two could no longer be changed; a failure exits with 2, which the parent turns into "child
    // failed".
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    std::string text;
    try {
      attempt();
    } catch (const std::exception& error) {
      text = error.what();
    }
    (void)!write(pipeEnds[1], text.data(), text.size());
    _exit(0);
  }
  // The parent closes its copy of the write end, or read would never see end of file after the
  // child exits.
  close(pipeEnds[1]);
  std::string text;
  char chunk[256];
  for (ssize_t got; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) text.append(chunk, got);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Any abnormal end, a signal or exit code 2 included, gives "child failed" in place of the text.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "child failed";
}

TEST_F(ConfigurationTest, UnwritableFoldersGiveTheErrorsAndChangeNothing) {
  const Bytes old = StoredForm(Sample(44));
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool unprivileged;
    const char* text;
  };
  // The two permission cases run unprivileged because root ignores permissions; the other two put
  // a file or folder in the way, which fails for root as well, so they run in process.
  const Case cases[] = {
      {"config home not writable", [&] { fs::permissions(home_ / "user", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec); },
       true, "Cannot create registry key: Access denied."},
      {"key not writable",
       [&] {
         WriteFile(Value("user"), old);
         fs::permissions(Key("user"), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
         // Search for others is added on every folder down to the key and read on the value, so
         // the unprivileged child can reach and read the old value yet cannot write into the key
         // folder.
         fs::permissions(Key("user").parent_path(), fs::perms::others_exec, fs::perm_options::add);
         fs::permissions(home_ / "user", fs::perms::others_exec, fs::perm_options::add);
         fs::permissions(Value("user"), fs::perms::others_read, fs::perm_options::add);
       },
       true, "Cannot write to registry key: Access denied."},
      {"a file where the key's parent should be",
       [&] { WriteFile(home_ / "user/Veltrane", {1}); }, false,
       "Cannot create registry key:  GetLastError() = 20."},
      {"a folder where the value should be",
       [&] { fs::create_directories(Value("user")); }, false,
       "Cannot write to registry key:  GetLastError() = 21."},
  };
  for (const Case& c : cases) {
    fs::remove_all(home_ / "user");
    fs::create_directories(home_ / "user");
    // Others may search the fresh user root, so the unprivileged child can go below it.
    fs::permissions(home_ / "user", fs::perms::others_exec, fs::perm_options::add);
    c.arrange();
    // Every path and every file's bytes are recorded before the save, to show afterwards that a
    // failed save created, removed or altered nothing.
    std::vector<std::pair<std::string, Bytes>> before;
    for (const auto& entry : fs::recursive_directory_iterator(home_ / "user")) {
      before.emplace_back(entry.path(), entry.is_regular_file() ? ReadFile(entry.path()) : Bytes{});
    }
    auto save = [] { Configuration::SaveConfiguration(true); };
    std::string text;
    if (c.unprivileged) {
      text = ErrorTextUnprivileged(save);
    } else {
      try {
        save();
      } catch (const Configuration::CreateWriteKeyError& error) {
        text = error.what();
      }
    }
    EXPECT_EQ(text, c.text) << c.name;
    std::vector<std::pair<std::string, Bytes>> after;
    for (const auto& entry : fs::recursive_directory_iterator(home_ / "user")) {
      after.emplace_back(entry.path(), entry.is_regular_file() ? ReadFile(entry.path()) : Bytes{});
    }
    EXPECT_EQ(after, before) << c.name;
  }
}

// A save killed at any moment leaves the old block or the new one, never a mix of them.
TEST_F(ConfigurationTest, KilledSavesLeaveAWholeValue) {
  // Blocks of about a megabyte, so that a kill lands inside the writing often.
  const ScreenSaverOptionsStorage first = Sample(1, 1000, 1000), second = Sample(2, 1100, 1000);
  const Bytes firstForm = StoredForm(first), secondForm = StoredForm(second);
  Configuration::GetConfigurationRecord().options = std::make_unique<ScreenSaverOptionsStorage>(first);
  // The first block is saved before any child runs, so the value exists when each round reads it.
  Configuration::SaveConfiguration(true);

  // A fixed seed makes the kill delays the same from run to run.
  std::mt19937 random(12345);
  int killsInsideAWrite = 0;
  int rounds = 0;
  // At least 60 and at most 400 rounds; after 60, rounds continue until ten kills have cut a write
  // short.
  for (; rounds < 400 && (rounds < 60 || killsInsideAWrite < 10); ++rounds) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child saves the two blocks alternately without end, so the kill lands during a save or
      // between two.
      for (int i = 0;; ++i) {
        Configuration::GetConfigurationRecord().options =
            std::make_unique<ScreenSaverOptionsStorage>(i % 2 == 0 ? second : first);
        Configuration::SaveConfiguration(true);
      }
    }
    // Waits between 2 and about 22 ms, e.g. random() % 20000 = 500 gives 2.5 ms.
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    const Bytes stored = ReadFile(Value("user"));
    // The stored value must equal one whole form, never a prefix or a mix of both.
    ASSERT_TRUE(stored == firstForm || stored == secondForm)
        << "round " << rounds << ": " << stored.size() << " bytes";
    // Counting leftover files shows that kills landed mid-save; removing them lets the next round
    // start clean.
    for (const auto& entry : fs::directory_iterator(Key("user"))) {
      if (entry.path().filename() != "Configuration") {  // a write the kill cut short
        ++killsInsideAWrite;
        fs::remove(entry.path());
      }
    }
  }
  // Loading after all the kills must also give one of the two option sets.
  Configuration::LoadConfiguration();
  const ScreenSaverOptionsStorage& loaded = *Configuration::GetOptionsStorage();
  EXPECT_TRUE(loaded == first || loaded == second);
  // Without a single kill inside a write the test would prove nothing about interrupted saves.
  EXPECT_GE(killsInsideAWrite, 1) << "no kill landed inside a write in " << rounds << " rounds";
  RecordProperty("rounds", rounds);
  RecordProperty("killsInsideAWrite", killsInsideAWrite);
}

}  // namespace
