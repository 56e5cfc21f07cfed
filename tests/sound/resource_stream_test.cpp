/*
 * Tests ResourceStream's seek, tell, read and close functions over a ten-byte resource holding the
 * values 0 to 9.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

#include "sound/resource_stream.h"

namespace {

class ResourceStreamTest : public testing::Test {
 protected:
  std::array<uint8_t, 10> bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  ResourceStream stream{bytes.data(), 0, static_cast<int64_t>(bytes.size())};
};

TEST_F(ResourceStreamTest, SeeksFromEachBaseAndRefusesWhatLeavesTheResource) {
  // Whence 0, 1 and 2 count from the start, the current position and the end. A refused seek
  // returns -1 and keeps the position. For {0, -3, 2}: 10 - 3 = 7. Offsets past the end clamp to
  // 10, even INT64_MAX added to 5, which must not overflow.
  const struct {
    int64_t start, offset;
    int whence;
    int result;
    int64_t position;
  } cases[] = {
      {0, -1, 0, -1, 0},     // before the start: refused, position kept
      {4, -5, 1, -1, 4},
      {4, 3, 1, 0, 7},
      {0, -3, 2, 0, 7},
      {0, 10, 2, 0, 10},     // 10 past the end lands at the end
      {2, 100, 0, 0, 10},
      {5, 1, 3, -1, 5},      // unknown whence
      {5, std::numeric_limits<int64_t>::max(), 1, 0, 10},
      {5, std::numeric_limits<int64_t>::min(), 1, -1, 5},
  };
  for (const auto& c : cases) {
    stream.position = c.start;
    EXPECT_EQ(ResourceStreamSeek(&stream, c.offset, c.whence), c.result) << c.start << " " << c.offset;
    EXPECT_EQ(ResourceStreamTell(&stream), c.position) << c.start << " " << c.offset;
  }
}

TEST_F(ResourceStreamTest, ReadsClampAtTheEnd) {
  std::array<uint8_t, 16> out{};
  ASSERT_EQ(ResourceStreamSeek(&stream, 6, 0), 0);
  EXPECT_EQ(ResourceStreamRead(out.data(), 1, 3, &stream), 3u);
  EXPECT_EQ(out[0], 6);
  EXPECT_EQ(out[2], 8);
  // With one byte left, asking for 16 returns the count actually read, 1.
  EXPECT_EQ(ResourceStreamRead(out.data(), 1, out.size(), &stream), 1u);
  EXPECT_EQ(out[0], 9);
  EXPECT_EQ(ResourceStreamRead(out.data(), 1, out.size(), &stream), 0u);
  EXPECT_EQ(ResourceStreamTell(&stream), 10);
  EXPECT_EQ(ResourceStreamRead(out.data(), SIZE_MAX, 2, &stream), 0u);  // no overflow of size * count
  EXPECT_EQ(ResourceStreamClose(&stream), 0);
}

}  // namespace
