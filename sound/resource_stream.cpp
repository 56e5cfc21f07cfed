/*
 * Serves the decoder's reads and seeks from one resource in memory, keeping the position within
 * 0..size so the count of bytes left never goes negative.
 */
#include "sound/resource_stream.h"

#include <cstring>

size_t ResourceStreamRead(void* destination, size_t size, size_t count, void* stream) {
  auto& s = *static_cast<ResourceStream*>(stream);
  size_t requested = 0;
  // A product that overflows asks for everything, which the count of bytes left then limits.
  if (__builtin_mul_overflow(size, count, &requested)) requested = SIZE_MAX;
  const auto left = static_cast<uint64_t>(s.size - s.position);
  const size_t n = requested < left ? requested : static_cast<size_t>(left);
  if (n > 0) std::memcpy(destination, s.data + s.position, n);
  s.position += static_cast<int64_t>(n);
  return n;
}

int ResourceStreamSeek(void* stream, ogg_int64_t offset, int whence) {
  auto& s = *static_cast<ResourceStream*>(stream);
  int64_t base = 0;
  switch (whence) {
    case 0: base = 0; break;
    case 1: base = s.position; break;
    case 2: base = s.size; break;
    default: return -1;
  }
  int64_t target = 0;
  // An overflowing sum with a forward offset goes to the end; one with a backward offset fails.
  if (__builtin_add_overflow(base, static_cast<int64_t>(offset), &target)) {
    if (offset < 0) return -1;
    target = s.size;
  }
  if (target < 0) return -1;
  s.position = target > s.size ? s.size : target;
  return 0;
}

int ResourceStreamClose(void*) { return 0; }

long ResourceStreamTell(void* stream) {
  return static_cast<long>(static_cast<ResourceStream*>(stream)->position);
}
