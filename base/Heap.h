#pragma once
// The process's heap, set up at the top of main.
//
// glibc returns freed memory to the system and serves every block of 128 KiB or more with a
// mapping of its own, so a large block freed and allocated again pays its page faults anew. On a
// virtual machine the first write to a page is dear (about 3 ms a megabyte on ours), and the
// title's first frame alone writes some 12 MB of fresh memory (the compiler's data, its picture,
// the window's depth buffer). So the heap keeps what is freed and serves blocks below 256 MiB
// itself, and a reserve of it is written on a second thread while the window opens, when that
// core has little else to do; the reserve is freed right after, for the title to use.
#include <cstddef>

// Sets the heap's thresholds and starts writing `reserveBytes` of heap (at most 128 MiB) on a
// second thread; nothing is reserved for 0. Call it once, before anything else allocates.
void prepareHeap(std::size_t reserveBytes);
// Waits for the reserve to be written and frees it into the heap; harmless without a reserve or
// when called again. openWindow calls it once the window is open.
void releaseHeapReserve();

// What the game and the bench reserve: the title's first frame.
constexpr std::size_t kStartUpHeapReserve = std::size_t{16} << 20;
