// Reads any bytes as an options block. The reader must neither fault, nor read past the end,
// nor allocate by a count it was handed; and what it builds must survive writing and reading
// again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "options/screen_saver_options_storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryStream in(std::vector<uint8_t>(data, data + size));
  ScreenSaverOptionsStorage options(in);
  // The list holds only what the stream held: each path costs four bytes of length at least.
  if (options.GetPictures().size() > size / 4) std::abort();

  MemoryStream written;
  options.Write(written);
  MemoryStream again(written.Bytes());
  ScreenSaverOptionsStorage reread(again);
  MemoryStream rewritten;
  reread.Write(rewritten);
  if (rewritten.Bytes() != written.Bytes()) std::abort();  // bytes, so that NaN compares too
  return 0;
}
