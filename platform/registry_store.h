// registry_store.h — the registry as a file tree.
//
// Provides the five registry operations the programs need, over folders and files:
//   OpenKeyForReading   open an existing key (a folder) for reading
//   CreateKey           open a key, creating it and any missing parents
//   QueryValue          read a value (a file) whole, with its size
//   SetValue            replace a value: a temporary file in the key's folder, flushed and
//                       renamed over the old one, so a crash leaves the old value or the new
//                       one, never a mix
//   DeleteEmptyKey      remove a key that holds nothing (undoing a CreateKey)
//   DeleteKey           remove a key with its values; a key with keys below it stays
//   closing             a Key closes itself
//
// Roots: HKEY_CURRENT_USER\Software is $XDG_CONFIG_HOME (default ~/.config) and
// HKEY_LOCAL_MACHINE\Software is the first folder of $XDG_CONFIG_DIRS (default /etc/xdg); the
// key path below the root starts with "Software\", and its components become folders:
// "Software\Veltrane\Pluvo Screen Saver" -> ~/.config/Veltrane/Pluvo Screen Saver.
//
// Every operation returns 0 on success or the errno of the failure (EACCES, EPERM for a
// permission failure); nothing is thrown. A component or a value name that could leave its
// folder (empty, ".", "..", holding '/') is refused with EINVAL, as is a value name starting
// with '.', which is kept for the temporary files. Values hold at most kMaxValueSize bytes.
// A value is a regular file: anything else in its place (a folder, a FIFO, a device) is read
// as no value (ENOENT), without waiting on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Registry {

enum class Root { kCurrentUser, kLocalMachine };

inline constexpr size_t kMaxValueSize = 64u << 20;

// The folder standing for `root`\Software.
std::string SoftwareFolder(Root root);

// An open key: owns the folder's descriptor.
class Key {
 public:
  Key() = default;
  Key(Key&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Key& operator=(Key&& other) noexcept;
  ~Key() { Close(); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  void Close();

 private:
  friend int OpenKeyForReading(Root, std::string_view, Key&);
  friend int CreateKey(Root, std::string_view, Key&);
  friend int QueryValue(const Key&, std::string_view, std::vector<uint8_t>&);
  friend int SetValue(const Key&, std::string_view, std::span<const uint8_t>);
  int fd_ = -1;
};

int OpenKeyForReading(Root root, std::string_view subKey, Key& key);
int CreateKey(Root root, std::string_view subKey, Key& key);
int QueryValue(const Key& key, std::string_view valueName, std::vector<uint8_t>& bytes);
int SetValue(const Key& key, std::string_view valueName, std::span<const uint8_t> bytes);
int DeleteEmptyKey(Root root, std::string_view subKey);
// ENOTEMPTY when keys lie below it (nothing is deleted then).
int DeleteKey(Root root, std::string_view subKey);

}  // namespace Registry
