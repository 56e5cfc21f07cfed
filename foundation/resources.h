// resources.h — the running program's own resources, compiled into it.
//
// Provides, over the resource module the program records at start (SetInstance):
//   GetString(id)                 text of a string resource; StringNotFoundError if missing
//   FindData / GetDataSize / GetData   RCDATA by number (136) or by name ("COSNTABLE");
//                                 ResourceNotFoundError if missing; bytes live as long as the
//                                 process
//   FindBitmap(id or name)        the bytes of a .bmp file, or null (the picture loader raises
//                                 its own error)
//   Find(kind, key)               any other kind of resource (the folder it came from)
//   GetModulePath()               full path of the running program file
//
// A resource module is built by pluvo_add_resources() (cmake/PluvoResources.cmake) from
// resources/<program>/: strings.txt, rcdata/<key>.<ext>, bitmaps/<key>.bmp, <kind>/<key>.<ext>.
// Linking the generated library records its module as the instance before main() runs.
// Numbers look up the key written in decimal, so id 136 finds rcdata/136.ogg.
//
// Single-threaded, like the programs: the instance and the string capacity are unsynchronised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/errors.h"

namespace Resources {

struct Entry {
  std::string_view kind;  // the folder: "rcdata", "bitmaps", ...
  std::string_view key;   // the file name without its extension
  const uint8_t* bytes;
  size_t size;
};

struct Module {
  std::string_view program;      // the folder under resources/
  std::string_view stringTable;  // strings.txt as written: <id> TAB <text>, one per line
  std::span<const Entry> entries;
};

class Error : public BasicError {
 public:
  using BasicError::BasicError;
};

class ResourceNotFoundError : public Error {
 public:
  explicit ResourceNotFoundError(uint16_t id);
  explicit ResourceNotFoundError(std::string_view name);

 protected:
  struct Message {};
  ResourceNotFoundError(Message, std::string message) : Error(std::move(message)) {}
};

class StringNotFoundError : public ResourceNotFoundError {
 public:
  explicit StringNotFoundError(uint16_t id);
};

void SetInstance(const Module* module);
const Module* GetInstance();

using DataHandle = const Entry*;

DataHandle FindData(uint16_t id);
DataHandle FindData(std::string_view name);
size_t GetDataSize(uint16_t id);
size_t GetDataSize(std::string_view name);
const uint8_t* GetData(uint16_t id);
const uint8_t* GetData(std::string_view name);

const Entry* FindBitmap(uint16_t id);
const Entry* FindBitmap(std::string_view name);
const Entry* Find(std::string_view kind, std::string_view key);

std::string GetString(uint16_t id);
// The buffer size GetString starts with: 256 characters, doubled for good whenever a text
// fills it.
size_t GetStringCapacity();

// The lines of a string table that are not "<id> TAB <text>" with an id of 0..65535 and a
// known escape, as "line N: ..." texts; empty for a sound table. For the table's own tests.
std::string CheckStringTable(std::string_view table);

std::string GetModulePath();

}  // namespace Resources
