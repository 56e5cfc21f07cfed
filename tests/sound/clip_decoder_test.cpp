/*
 * Tests Sound::DecodeClip on the bundled Ogg Vorbis clips in resources 136 to 143. For each clip
 * it checks the channel count, the rate, the sample byte count and that the samples span a wide
 * range. It also checks a clip whose last page claims fewer samples than it carries, and the error
 * raised for bytes that are not a clip.
 */
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/errors.h"
#include "sound/clip_decoder.h"
#include "foundation/resources.h"

namespace {

std::span<const uint8_t> Clip(uint16_t id) { return {Resources::GetData(id), Resources::GetDataSize(id)}; }

TEST(ClipDecoder, EveryClipDecodesToItsTableSize) {
  const struct { int id, channels, rate; size_t bytes; } table[] = {
      {136, 2, 44100, 888832}, {137, 1, 22050, 246272}, {138, 1, 22050, 242944},
      {139, 1, 22050, 136800}, {140, 1, 22050, 189472}, {141, 1, 22050, 182768},
      {142, 1, 22050, 129520}, {143, 1, 22050, 138608},
  };
  size_t total = 0;
  for (const auto& row : table) {
    const Sound::PcmClip clip = Sound::DecodeClip(Clip(row.id));
    EXPECT_EQ(clip.channels, row.channels) << row.id;
    EXPECT_EQ(clip.rate, row.rate) << row.id;
    EXPECT_EQ(clip.samples.size(), row.bytes) << row.id;
    // Real sound, not a silent or clipped buffer: it spans a good part of the 8-bit range.
    const auto [lo, hi] = std::minmax_element(clip.samples.begin(), clip.samples.end());
    EXPECT_LT(*lo, 0x40) << row.id;
    EXPECT_GT(*hi, 0xC0) << row.id;
    total += clip.samples.size();
  }
  // The total is the sum of the eight sizes in the table.
  EXPECT_EQ(total, 2155216u);
}

// A clip whose last page announces fewer samples than its packets carry must be cut at the
// announced length, never written past it (the sanitizer watches the buffer).
TEST(ClipDecoder, AClipLongerThanAnnouncedStopsAtItsBuffer) {
  const auto original = Clip(139);
  std::vector<uint8_t> bytes(original.begin(), original.end());
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The last "OggS" capture pattern starts the final page; byte 26 holds its segment count, the
  // lacing table begins at byte 27, and the body length is the sum of the lacing bytes.
  const size_t last = all.rfind("OggS");
  ASSERT_NE(last, std::string_view::npos);
  uint8_t* header = bytes.data() + last;
  const int segments = header[26];
  long bodyLength = 0;
  for (int i = 0; i < segments; ++i) bodyLength += header[27 + i];
  int64_t granule = 0;
  // The granule position is the eight bytes at offset 6; lowering it by 3000 makes the page
  // announce fewer samples than its packets hold.
  std::memcpy(&granule, header + 6, 8);
  granule -= 3000;
  std::memcpy(header + 6, &granule, 8);
  ogg_page page{header, 27 + segments, header + 27 + segments, bodyLength};
  // The page checksum is recomputed after the edit, since the Ogg layer drops pages whose checksum
  // does not match.
  ogg_page_checksum_set(&page);

  const Sound::PcmClip clip = Sound::DecodeClip(bytes);
  // The decoded size must equal the lowered granule: this mono clip gives one byte per sample.
  EXPECT_EQ(clip.samples.size(), static_cast<size_t>(granule));
}

TEST(ClipDecoder, BytesThatAreNotAClipRaiseAClearError) {
  const std::vector<uint8_t> garbage(5000, 0x4F);
  try {
    Sound::DecodeClip(garbage);
    FAIL() << "decoded garbage";
  } catch (const BasicError& error) {
    EXPECT_STREQ(error.what(), "The sound clip is not a valid Ogg Vorbis stream");
  }
}

}  // namespace
