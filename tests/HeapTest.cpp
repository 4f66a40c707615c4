// The heap set-up at the top of main: its thresholds take, and the reserve written while the
// window opens is heap the next allocations find already in memory.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/Heap.h"

namespace {

// Whether every page under [block, block + bytes) is in memory.
bool resident(const void* block, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(block) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(block) + bytes;
  std::vector<unsigned char> pages((end - begin + page - 1) / page);
  if (mincore(reinterpret_cast<void*>(begin), end - begin, pages.data()) != 0) return false;
  for (unsigned char flags : pages)
    if ((flags & 1) == 0) return false;
  return true;
}

}  // namespace

TEST(Heap, ReserveIsWrittenAndLeftToTheHeapAndLargeBlocksComeFromTheHeap) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator holds freed blocks back and ignores the thresholds";
#endif
  prepareHeap(std::size_t{4} << 20);
  releaseHeapReserve();
  releaseHeapReserve();  // nothing left to release

  void* const fromReserve = std::malloc(std::size_t{2} << 20);
  ASSERT_NE(fromReserve, nullptr);
  EXPECT_TRUE(resident(fromReserve, std::size_t{2} << 20));

  // Blocks of several megabytes are heap, kept when freed, not mappings of their own.
  const int mappedBefore = static_cast<int>(mallinfo2().hblks);
  void* const large = std::malloc(std::size_t{16} << 20);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(static_cast<int>(mallinfo2().hblks), mappedBefore);
  std::free(large);
  std::free(fromReserve);
}
