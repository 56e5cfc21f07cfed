// Reads any bytes as the stored configuration value, from a real file in a temporary
// configuration home (in memory, under /dev/shm when there is one):
//   - the registry store gives back the file's bytes whole and unchanged;
//   - the configuration loads from them without fault, and reads the options block exactly
//     when the value starts with a version of 512 or more; otherwise the defaults stand.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/configuration.h"
#include "platform/registry_store.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Home {
  std::string folder;
  std::string valuePath;
  Registry::Key key;
};

Home& TheHome() {
  static Home home;
  return home;
}

std::vector<uint8_t> Written(const ScreenSaverOptionsStorage& options) {
  MemoryStream stream;
  options.Write(stream);
  return stream.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Home& home = TheHome();
  std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/pluvo-fuzz-XXXXXX");
  if (!mkdtemp(pattern.data())) std::abort();
  home.folder = pattern;
  std::atexit([] { std::filesystem::remove_all(TheHome().folder); });
  setenv("XDG_CONFIG_HOME", home.folder.c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (home.folder + "/machine").c_str(), 1);
  const std::string keyPath = Configuration::KeyPath();
  if (Registry::CreateKey(Registry::Root::kCurrentUser, keyPath, home.key) != 0) std::abort();
  // "Software\A\B" is the folder A/B below the configuration home.
  std::string below = keyPath.substr(keyPath.find('\\') + 1);
  std::replace(below.begin(), below.end(), '\\', '/');
  home.valuePath = home.folder + "/" + below + "/" + Configuration::kValueName;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Home& home = TheHome();
  const int fd = open(home.valuePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size) || close(fd) != 0) std::abort();

  const std::vector<uint8_t> input(data, data + size);
  std::vector<uint8_t> read;
  Check(Registry::QueryValue(home.key, Configuration::kValueName, read) == 0);
  Check(read == input);

  Configuration::GetConfigurationRecord().options = std::make_unique<ScreenSaverOptionsStorage>();
  Configuration::LoadConfiguration();
  MemoryStream stream(input);
  int32_t version = 0;
  const bool hasOptions = stream.ReadInt32(version) && version >= Configuration::kFirstVersionWithOptions;
  const ScreenSaverOptionsStorage expected =
      hasOptions ? ScreenSaverOptionsStorage(stream) : ScreenSaverOptionsStorage();
  Check(Written(*Configuration::GetOptionsStorage()) == Written(expected));
  return 0;
}
