// pixel_buffer.h — a pixel buffer that can be locked for direct access.
//
// The drawer traces into the frame surface from the background surface through this interface;
// the display layer implements it over its own surfaces. Lock waits until access is granted and
// raises the display layer's error when it cannot be; every successful Lock is paired with one
// Unlock (use PixelLock).
#pragma once

#include "render/surface_records.h"

class IPixelBuffer {
 public:
  virtual ~IPixelBuffer() = default;
  virtual SurfaceDesc Lock() = 0;  // BPP, Pitch, SurfWidth, SurfHeight, LFB of the locked memory
  virtual void Unlock() = 0;
};

// Holds a lock for one scope.
class PixelLock {
 public:
  explicit PixelLock(IPixelBuffer& buffer) : buffer_(buffer), desc_(buffer.Lock()) {}
  ~PixelLock() { buffer_.Unlock(); }
  PixelLock(const PixelLock&) = delete;
  PixelLock& operator=(const PixelLock&) = delete;
  const SurfaceDesc& desc() const { return desc_; }

 private:
  IPixelBuffer& buffer_;
  SurfaceDesc desc_;
};
