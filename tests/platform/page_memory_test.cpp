#include "platform/page_memory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>

TEST(PageMemory, BlocksOfEverySizeAreZeroedWritableAndLargeOnesAligned) {
  constexpr size_t kLarge = PageMemory::kLargeBlock;
  const size_t sizes[] = {0, 1, 4096, kLarge - 1, kLarge, kLarge + 5, 3 * kLarge + 4097};
  for (size_t bytes : sizes) {
    SCOPED_TRACE(bytes);
    PageArray<uint8_t> block = MakePageArray<uint8_t>(bytes);
    ASSERT_NE(block.get(), nullptr);
    size_t nonzero = 0;
    for (size_t i = 0; i < bytes; ++i) nonzero += block[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    if (bytes > 0) {
      block[bytes - 1] = 7;  // the last byte is the block's own
      EXPECT_EQ(block[bytes - 1], 7);
    }
    if (bytes >= kLarge) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % (size_t{2} << 20), 0u);
    }
  }
}

TEST(PageMemory, FreedLargeBlocksGiveBackEveryPage) {
  // A large block is mapped in whole huge pages; all of them must go back, or a saver that
  // restarts its rain would grow without end.
  constexpr size_t kHugePage = size_t{2} << 20;
  constexpr size_t kBytes = 3 * kHugePage + 12345;
  void* block = PageMemory::Allocate(kBytes);
  const uintptr_t at = reinterpret_cast<uintptr_t>(block);
  PageMemory::Free(block, kBytes);
  unsigned char resident = 0;
  // mincore fails on an address that is no longer mapped.
  for (uintptr_t probe : {at, at + kBytes - 1, at + 4 * kHugePage - 1}) {
    void* page = reinterpret_cast<void*>(probe & ~uintptr_t{4095});
    EXPECT_NE(mincore(page, 1, &resident), 0) << std::hex << probe;
  }
}
