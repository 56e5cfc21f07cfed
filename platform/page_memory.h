// page_memory.h — zeroed memory for the large per-pixel arrays (the water's points, the frame,
// the background), on 2 MB pages where the kernel gives them.
//
//   PageArray<T> a = MakePageArray<T>(count);   count zeroed T; T must be trivial
//   void* p = PageMemory::Allocate(bytes);      the same untyped; PageMemory::Free(p, bytes)
//
// Why: the refraction reads the background where each water point's normal leads, up to twenty
// rows away, and the drops write the water at scattered rows. At 3840 pixels a row of 32-bit
// pixels is 15 KB, so with 4 KB pages nearly every such read is a page of its own and misses the
// TLB. Blocks of kLargeBlock bytes or more are mapped on their own, 2 MB aligned, and the kernel
// is asked for transparent huge pages (madvise); where it has none, they stay ordinary pages.
// Smaller blocks come from the heap, where the sanitizers watch their bounds.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace PageMemory {

inline constexpr size_t kLargeBlock = size_t{2} << 20;

// Zeroed memory of at least `bytes` bytes (0 gives a valid block); throws std::bad_alloc.
void* Allocate(size_t bytes);
// Gives back a block from Allocate with the same `bytes`; null is ignored.
void Free(void* block, size_t bytes) noexcept;

struct Deleter {
  size_t bytes = 0;
  void operator()(void* block) const noexcept { Free(block, bytes); }
};

}  // namespace PageMemory

template <class T>
using PageArray = std::unique_ptr<T[], PageMemory::Deleter>;

template <class T>
PageArray<T> MakePageArray(size_t count) {
  static_assert(std::is_trivial_v<T>, "the block is handed out zeroed, without constructors");
  const size_t bytes = count * sizeof(T);
  return PageArray<T>(static_cast<T*>(PageMemory::Allocate(bytes)), PageMemory::Deleter{bytes});
}
