// resource_stream.h — an in-memory clip as the Vorbis decoder's data source.
//
// Provides ResourceStream (the bytes of one resource and a read position) and the four stream
// callbacks the decoder calls with it, with the decoder's own signatures:
//   ResourceStreamRead   copies size * count bytes, fewer at the end; returns the byte count
//   ResourceStreamSeek   whence 0 (start), 1 (current), 2 (end); a negative result or another
//                        whence returns -1 and leaves the position alone; past the end clamps
//                        to the end; else returns 0
//   ResourceStreamClose  nothing to release; returns 0
//   ResourceStreamTell   the current position
// The stream never owns or changes the bytes.
#pragma once

#include <ogg/os_types.h>

#include <cstddef>
#include <cstdint>

struct ResourceStream {
  const uint8_t* data = nullptr;
  int64_t position = 0;
  int64_t size = 0;
};

size_t ResourceStreamRead(void* destination, size_t size, size_t count, void* stream);
int ResourceStreamSeek(void* stream, ogg_int64_t offset, int whence);
int ResourceStreamClose(void* stream);
long ResourceStreamTell(void* stream);
