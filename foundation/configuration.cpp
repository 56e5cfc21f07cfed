// configuration.cpp — the configuration over the registry store.
#include "foundation/configuration.h"

#include <cerrno>

#include "foundation/resources.h"
#include "platform/registry_store.h"

namespace Configuration {
namespace {

constexpr uint16_t kProductNameString = 1002;
constexpr uint16_t kCannotCreateKeyString = 1005;
constexpr uint16_t kCannotWriteKeyString = 1006;
constexpr uint16_t kAccessDeniedString = 1007;

Registry::Root RootOf(bool perUser) {
  return perUser ? Registry::Root::kCurrentUser : Registry::Root::kLocalMachine;
}

bool IsPermissionFailure(int code) { return code == EACCES || code == EPERM; }

}  // namespace

CreateWriteKeyError::CreateWriteKeyError(uint16_t stringId, int code)
    : BasicError(Resources::GetString(stringId) + ": " +
                 (IsPermissionFailure(code) ? Resources::GetString(kAccessDeniedString)
                                            : " GetLastError() = " + std::to_string(code)) +
                 ".") {}

ConfigurationRecord& GetConfigurationRecord() {
  static ConfigurationRecord record;
  return record;
}

ScreenSaverOptionsStorage* GetOptionsStorage() { return GetConfigurationRecord().options.get(); }

std::string KeyPath() { return "Software\\Veltrane\\" + Resources::GetString(kProductNameString); }

bool ConfigurationExists(bool perUser) {
  Registry::Key key;
  return Registry::OpenKeyForReading(RootOf(perUser), KeyPath(), key) == 0;
}

std::unique_ptr<MemoryStream> ReadConfiguration(bool perUser) {
  Registry::Key key;
  if (Registry::OpenKeyForReading(RootOf(perUser), KeyPath(), key) != 0) throw NotFoundError();
  // A missing or unreadable value reads as empty: the defaults stand.
  std::vector<uint8_t> bytes;
  Registry::QueryValue(key, kValueName, bytes);
  return std::make_unique<MemoryStream>(std::move(bytes));
}

void WriteConfiguration(const MemoryStream& stream, bool perUser) {
  const Registry::Root root = RootOf(perUser);
  const std::string path = KeyPath();
  Registry::Key key;
  const bool keyExisted = Registry::OpenKeyForReading(root, path, key) == 0;
  if (const int code = Registry::CreateKey(root, path, key); code != 0) {
    throw CreateWriteKeyError(kCannotCreateKeyString, code);
  }
  if (const int code = Registry::SetValue(key, kValueName, stream.Bytes()); code != 0) {
    // A key made only for this value would make the scope look configured: take it back.
    if (!keyExisted) Registry::DeleteEmptyKey(root, path);
    throw CreateWriteKeyError(kCannotWriteKeyString, code);
  }
}

void LoadConfiguration() {
  bool perUser = true;
  if (!ConfigurationExists(perUser)) {
    perUser = false;
    if (!ConfigurationExists(perUser)) throw NotFoundError();
  }
  const std::unique_ptr<MemoryStream> stream = ReadConfiguration(perUser);
  int32_t version = 0;
  if (!stream->ReadInt32(version)) return;
  if (version >= kFirstVersionWithOptions) {
    GetConfigurationRecord().options = std::make_unique<ScreenSaverOptionsStorage>(*stream);
  }
}

void SaveConfiguration(bool perUser) {
  MemoryStream stream;
  // GCC 12 sees the first bytes appended to the empty stream's vector and warns that moving its
  // (empty) old tail writes past the new 4-byte block: a false positive, GCC bug 106199.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
  stream.WriteInt32(kVersion);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  GetOptionsStorage()->Write(stream);
  WriteConfiguration(stream, perUser);
}

}  // namespace Configuration
