#pragma once
// The CRC-32 of PNG, zlib and the ghost files (polynomial 0xEDB88320, reflected, inverted).
#include <cstddef>
#include <cstdint>

inline uint32_t crc32(const unsigned char* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}
