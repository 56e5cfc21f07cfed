// memory_stream.h — an in-memory byte stream for the stored blocks.
//
// Provides MemoryStream: append bytes at the end, read them back from the front.
//   - Reads are all-or-nothing: a read that asks for more than is left copies nothing.
//   - A failed read fails the stream: every later read fails too, so a block cut short never
//     hands out fields from the wrong offsets.
//   - Numbers are little-endian with no padding: int32 two's complement, float32 IEEE-754
//     single, bool one byte (written 0 or 1; any non-zero byte reads as true).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class MemoryStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }
  size_t Remaining() const { return failed_ ? 0 : bytes_.size() - readOffset_; }
  bool Failed() const { return failed_; }
  // Marks the stream as exhausted, for a reader that finds the content cannot be right.
  void Fail() { failed_ = true; }

  bool Read(void* out, size_t size) {
    if (failed_ || size > Remaining()) {
      failed_ = true;
      return false;
    }
    if (size != 0) std::memcpy(out, bytes_.data() + readOffset_, size);
    readOffset_ += size;
    return true;
  }
  void Write(const void* data, size_t size) {
    const auto* first = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), first, first + size);
  }

  // Each Read* leaves `value` unchanged when the stream cannot supply it.
  bool ReadInt32(int32_t& value) {
    uint8_t b[4];
    if (!Read(b, 4)) return false;
    value = static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                                 uint32_t{b[3]} << 24);
    return true;
  }
  bool ReadFloat(float& value) {
    int32_t bits;
    if (!ReadInt32(bits)) return false;
    value = std::bit_cast<float>(bits);
    return true;
  }
  bool ReadBool(bool& value) {
    uint8_t byte;
    if (!Read(&byte, 1)) return false;
    value = byte != 0;
    return true;
  }

  void WriteInt32(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    const uint8_t b[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                          static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    Write(b, 4);
  }
  void WriteFloat(float value) { WriteInt32(std::bit_cast<int32_t>(value)); }
  void WriteBool(bool value) {
    const uint8_t byte = value ? 1 : 0;
    Write(&byte, 1);
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t readOffset_ = 0;
  bool failed_ = false;
};
