#include "app/Application.h"
#include "base/Heap.h"

int main(int argc, char** argv) {
  // Keep glibc from trimming the heap every frame (the software rasteriser would fault its
  // buffers in again each time, which can triple the frame time), and have the title's first
  // memory written while the window opens.
  prepareHeap(kStartUpHeapReserve);
  return runApplication(argc, argv);
}
