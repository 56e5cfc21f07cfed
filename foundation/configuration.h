// configuration.h — the screen saver's persistent state and the process-wide record of it.
//
// Provides, in namespace Configuration:
//   GetConfigurationRecord / GetOptionsStorage   the one record, created with default options
//   ConfigurationExists(perUser)                 the key opens for reading in that scope
//   ReadConfiguration(perUser)                   the stored bytes (NotFoundError without a key)
//   WriteConfiguration(stream, perUser)          replaces the stored bytes (CreateWriteKeyError)
//   LoadConfiguration()                          user scope if its key exists, else machine scope
//   SaveConfiguration(perUser)                   the record as the stored bytes
//
// Stored form: value "Configuration" under "Software\Veltrane\" + string 1002 in the registry
// store (platform/registry_store.h): int32 configuration version (1024 when written), then the
// options block, which is read only when that version is 512 or more.
// The texts of the errors come from the program's string table (1005, 1006, 1007).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/errors.h"
#include "foundation/memory_stream.h"
#include "options/screen_saver_options_storage.h"

namespace Configuration {

inline constexpr char kValueName[] = "Configuration";
inline constexpr int32_t kVersion = 1024;
inline constexpr int32_t kFirstVersionWithOptions = 512;

class NotFoundError : public BasicError {
 public:
  NotFoundError() : BasicError("Configuration doesn't exist!") {}
};

class CreateWriteKeyError : public BasicError {
 public:
  // "<string>: Access denied." for a permission failure, "<string>:  GetLastError() = <code>."
  // otherwise; `code` is the errno of the failing store operation.
  CreateWriteKeyError(uint16_t stringId, int code);
};

struct ConfigurationRecord {
  std::unique_ptr<ScreenSaverOptionsStorage> options = std::make_unique<ScreenSaverOptionsStorage>();
};

ConfigurationRecord& GetConfigurationRecord();
// Changes when the configuration is loaded: ask again after a load.
ScreenSaverOptionsStorage* GetOptionsStorage();

// "Software\Veltrane\Pluvo Screen Saver".
std::string KeyPath();

bool ConfigurationExists(bool perUser);
std::unique_ptr<MemoryStream> ReadConfiguration(bool perUser);
void WriteConfiguration(const MemoryStream& stream, bool perUser);
void LoadConfiguration();
void SaveConfiguration(bool perUser);

}  // namespace Configuration
