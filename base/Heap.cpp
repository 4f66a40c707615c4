#include "base/Heap.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kMmapThreshold = 256 << 20;
constexpr int kTrimThreshold = 512 << 20;

// The thread writing the reserve. A process that ends before the reserve was released (a
// command-line answer, a failed start) waits for it here rather than destroying it running.
struct ReserveWriter {
  std::thread thread;
  ~ReserveWriter() {
    if (thread.joinable()) thread.join();
  }
};

char* reserve = nullptr;
ReserveWriter reserveWriter;

}  // namespace

void prepareHeap(std::size_t reserveBytes) {
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  if (reserveBytes == 0 || reserve != nullptr) return;
  // Below the mmap threshold the block comes from the heap, and goes back to it when freed.
  reserveBytes = std::min(reserveBytes, static_cast<std::size_t>(kMmapThreshold / 2));
  reserve = static_cast<char*>(std::malloc(reserveBytes));
  if (reserve == nullptr) return;
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  char* const block = reserve;
  reserveWriter.thread = std::thread([block, reserveBytes, page] {
    volatile char* pages = block;
    for (std::size_t at = 0; at < reserveBytes; at += page) pages[at] = 0;
  });
}

void releaseHeapReserve() {
  if (reserveWriter.thread.joinable()) reserveWriter.thread.join();
  std::free(reserve);
  reserve = nullptr;
}
