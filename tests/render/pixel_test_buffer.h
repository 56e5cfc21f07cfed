// pixel_test_buffer.h — a pixel buffer in memory for the tracer and drawer tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "render/pixel_buffer.h"
#include "render/surface_records.h"

// A depth in bits per pixel and the three channel masks passed to TracerStartUp; the 8 bpp entry
// has no masks.
struct PixelFormat {
  int bpp;
  uint32_t red, green, blue;
};

// One format per depth, so a test instance named by its depth alone stays unique.
inline constexpr PixelFormat kFormats[] = {
    {8, 0, 0, 0}, {16, 0xF800, 0x07E0, 0x001F}, {24, 0xFF0000, 0x00FF00, 0x0000FF}, {32, 0xFF0000, 0x00FF00, 0x0000FF}};

class TestBuffer : public IPixelBuffer {
 public:
  // Each row is padding bytes wider than its pixels, so stepping by width instead of pitch writes
  // into the wrong bytes, and whole-memory comparisons catch it.
  TestBuffer(int width, int height, int bpp, int padding = 8)
      : width_(width), height_(height), bytes_(bpp / 8), pitch_(width * bytes_ + padding),
        memory_(static_cast<size_t>(pitch_) * height) {}

  // Lock and Unlock only count calls, so tests can check that every lock is released; Lock hands
  // out the same memory each time.
  SurfaceDesc Lock() override {
    ++locks;
    return Desc();
  }
  void Unlock() override { ++unlocks; }

  SurfaceDesc Desc() { return SurfaceDesc{bytes_ * 8, pitch_, width_, height_, memory_.data()}; }
  uint32_t Get(int x, int y) const {
    uint32_t v = 0;
    // Only bytes_ bytes are copied into a zeroed word, so a 24-bit pixel reads back with its top
    // byte 0.
    std::memcpy(&v, &memory_[y * pitch_ + x * bytes_], bytes_);
    return v;
  }
  void Set(int x, int y, uint32_t v) { std::memcpy(&memory_[y * pitch_ + x * bytes_], &v, bytes_); }
  // Every pixel a value of its own that fits the depth.
  void FillDistinct(uint32_t salt = 0) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) Set(x, y, Mix(x, y, salt));
  }
  uint32_t Mix(int x, int y, uint32_t salt) const {
    uint32_t v = (static_cast<uint32_t>(y) * 2654435761u) ^ (static_cast<uint32_t>(x) * 40503u) ^ salt;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    // Values are cut to the depth so that what Set stores, Get returns unchanged; at 4 bytes all
    // 32 bits are kept.
    return bytes_ == 4 ? v : v & ((1u << (8 * bytes_)) - 1);
  }
  // The whole allocation, padding included, for byte-for-byte comparisons.
  std::vector<uint8_t>& memory() { return memory_; }

  int locks = 0, unlocks = 0;

 private:
  int width_, height_, bytes_, pitch_;
  std::vector<uint8_t> memory_;
};
