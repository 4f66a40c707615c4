#include <malloc.h>

#include "app/Application.h"

int main(int argc, char** argv) {
  // Keep glibc from trimming the heap every frame: the software rasteriser would re-fault its
  // buffers each time, which can triple the frame time.
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  return runApplication(argc, argv);
}
