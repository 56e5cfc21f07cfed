#include "saver/exif_orientation.h"

#include <cstring>

namespace JPEG {
namespace {

constexpr uint8_t kExifSignature[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr size_t kTiffHeaderSize = 8;
constexpr size_t kEntrySize = 12;

// The TIFF block after the signature, read in the byte order its header names.
class TiffReader {
 public:
  TiffReader(const uint8_t* bytes, size_t size, bool bigEndian)
      : bytes_(bytes), size_(size), bigEndian_(bigEndian) {}

  bool Fits(uint64_t offset, uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }
  uint16_t U16(size_t at) const {
    return bigEndian_ ? uint16_t(bytes_[at] << 8 | bytes_[at + 1])
                      : uint16_t(bytes_[at + 1] << 8 | bytes_[at]);
  }
  uint32_t U32(size_t at) const {
    return bigEndian_ ? uint32_t(U16(at)) << 16 | U16(at + 2)
                      : uint32_t(U16(at + 2)) << 16 | U16(at);
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
  bool bigEndian_;
};

}  // namespace

int32_t ReadExifOrientation(const uint8_t* app1, size_t size) {
  constexpr int32_t kAsStored = 1;
  if (!app1 || size < sizeof kExifSignature + kTiffHeaderSize ||
      std::memcmp(app1, kExifSignature, sizeof kExifSignature) != 0) {
    return kAsStored;
  }
  const uint8_t* tiff = app1 + sizeof kExifSignature;
  const size_t tiffSize = size - sizeof kExifSignature;
  bool bigEndian;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    bigEndian = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    bigEndian = true;
  } else {
    return kAsStored;
  }
  const TiffReader reader(tiff, tiffSize, bigEndian);
  if (reader.U16(2) != 42) return kAsStored;

  // The first directory may not overlap the header; its entries must all lie inside the block.
  const uint32_t directory = reader.U32(4);
  if (directory < kTiffHeaderSize || !reader.Fits(directory, 2)) return kAsStored;
  const uint16_t entries = reader.U16(directory);
  if (!reader.Fits(uint64_t(directory) + 2, uint64_t(entries) * kEntrySize)) return kAsStored;

  for (uint16_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + size_t(i) * kEntrySize;
    if (reader.U16(entry) != kOrientationTag) continue;
    // A SHORT with a count of 1 sits in the first two bytes of the value field.
    if (reader.U16(entry + 2) != kShortType || reader.U32(entry + 4) != 1) return kAsStored;
    const uint16_t value = reader.U16(entry + 8);
    return value >= 1 && value <= 8 ? int32_t(value) : kAsStored;
  }
  return kAsStored;
}

}  // namespace JPEG
