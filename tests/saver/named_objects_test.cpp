/*
 * Tests named mutexes and events that live under a per-user runtime folder. A mutex counts as
 * existing only while the process that owns it is alive, and an event signal only reaches an
 * `Event` that is already open. Each fixture test gets a fresh `XDG_RUNTIME_DIR`, so names from
 * one test cannot be seen by another. A separate test checks the folder used when that variable is
 * unset.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/named_objects.h"

namespace {

// Points `XDG_RUNTIME_DIR` at a new temporary folder before each test, then unsets it and deletes
// the folder afterwards, so every test starts with no names taken.
class NamedObjectsTest : public testing::Test {
 protected:
  void SetUp() override {
    // `mkdtemp` rewrites the XXXXXX in place, so the pattern must be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/pluvo-named-XXXXXX";
    dir_ = mkdtemp(pattern);
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string dir_;
};

TEST_F(NamedObjectsTest, MutexExistsExactlyWhileItsHolderLives) {
  EXPECT_FALSE(NamedObjects::MutexExists("PLUVO_SCREEN_SAVER_RUNNING"));
  {
    NamedObjects::Mutex held("PLUVO_SCREEN_SAVER_RUNNING");
    EXPECT_TRUE(held.owned());
    EXPECT_TRUE(NamedObjects::MutexExists("PLUVO_SCREEN_SAVER_RUNNING"));
    EXPECT_FALSE(NamedObjects::MutexExists("PLUVO_SCREEN_SAVER_PREVIEW_RUNNING"));
    // A second `Mutex` with the same name in the same process is not owned, and when it is
    // destroyed the first holder's claim must stay in place.
    NamedObjects::Mutex second("PLUVO_SCREEN_SAVER_RUNNING");
    EXPECT_FALSE(second.owned());
    EXPECT_TRUE(NamedObjects::MutexExists("PLUVO_SCREEN_SAVER_RUNNING")) << "the test must not take it";
  }
  EXPECT_FALSE(NamedObjects::MutexExists("PLUVO_SCREEN_SAVER_RUNNING"));
}

TEST_F(NamedObjectsTest, AnotherProcessSeesTheMutexUntilThatProcessEnds) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The child takes the mutex, reports through the pipe whether it owns it, and then pauses. Only
  // SIGKILL ends it, so its destructor never runs and the release can only come from the process
  // ending.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    NamedObjects::Mutex held("PSS_UNINSTALLER_VICTIM_RUNNING");
    char byte = held.owned() ? 1 : 0;
    (void)!write(ready[1], &byte, 1);
    pause();  // held until killed: the kernel must release it
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 1);
  EXPECT_TRUE(NamedObjects::MutexExists("PSS_UNINSTALLER_VICTIM_RUNNING"));
  // While the child lives, a 100 ms wait times out and returns false.
  EXPECT_FALSE(NamedObjects::WaitForMutexRelease("PSS_UNINSTALLER_VICTIM_RUNNING", 100));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // Once `waitpid` has reaped the child, the release is seen well within 5000 ms.
  EXPECT_TRUE(NamedObjects::WaitForMutexRelease("PSS_UNINSTALLER_VICTIM_RUNNING", 5000));
  EXPECT_FALSE(NamedObjects::MutexExists("PSS_UNINSTALLER_VICTIM_RUNNING"));
  close(ready[0]);
  close(ready[1]);
}

TEST_F(NamedObjectsTest, EventIsSignalledOnlyWhenItExists) {
  // With no `Event` open under the name, signalling fails and nothing is kept for a later opener,
  // as the 10 ms wait below shows.
  EXPECT_FALSE(NamedObjects::SignalEvent("PSS_UNINSTALLED"));
  NamedObjects::Event event("PSS_UNINSTALLED");
  EXPECT_FALSE(event.Wait(10));
  EXPECT_TRUE(NamedObjects::SignalEvent("PSS_UNINSTALLED"));
  EXPECT_TRUE(event.Wait(1000));
  // One signal satisfies one wait; the next wait finds nothing left.
  EXPECT_FALSE(event.Wait(10));
}

// Once a signaller has opened and closed the FIFO, a later wait must still wait for the next
// signal instead of coming back at once with nothing.
TEST_F(NamedObjectsTest, WaitAfterAConsumedSignalWaitsItsTimeout) {
  NamedObjects::Event event("PSS_UNINSTALLED");
  ASSERT_TRUE(NamedObjects::SignalEvent("PSS_UNINSTALLED"));
  ASSERT_TRUE(event.Wait(1000));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(event.Wait(300));
  // The 150 ms floor sits under the 300 ms timeout to allow for timer and scheduling slack.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150))
      << "the wait returned early";
  EXPECT_TRUE(NamedObjects::SignalEvent("PSS_UNINSTALLED")) << "a second signal still arrives";
  EXPECT_TRUE(event.Wait(1000));
}

TEST_F(NamedObjectsTest, NamesAreSinglePathComponents) {
  // An empty name or one with a path separator is refused with `invalid_argument`.
  EXPECT_THROW(NamedObjects::MutexExists("../escape"), std::invalid_argument);
  EXPECT_THROW(NamedObjects::Mutex(""), std::invalid_argument);
}

// No fixture here. With `XDG_RUNTIME_DIR` unset, the folder is /tmp/pluvo-<uid>. `lstat` requires
// it to exist as the entry itself rather than through a link, with mode 0700.
TEST(NamedObjectsFallback, PrivateFolderWithoutRuntimeDir) {
  unsetenv("XDG_RUNTIME_DIR");
  const std::string dir = NamedObjects::Directory();
  EXPECT_EQ(dir, "/tmp/pluvo-" + std::to_string(getuid()));
  struct stat info {};
  ASSERT_EQ(lstat(dir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
