#include "render/ImagePrefetch.h"

#include <SOIL/SOIL.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <sstream>

#include "base/Crc32.h"
#include "render/Prefetch.h"

namespace {

// SOIL keeps its last result in a global: every decode holds this lock.
std::mutex soilLock;

DecodedImage decode(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    DecodedImage image;
    image.error = "cannot open the file";
    return image;
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return decodeImage(bytes.str());
}

// The largest image handed to the decoder: as wide or tall as any driver's largest texture, and
// a quarter of that square in pixels (192 MB of RGB).
constexpr uint32_t kLargestSide = 16384;
constexpr uint64_t kMostPixels = uint64_t{kLargestSide} * kLargestSide / 4;

uint32_t bigEndian(const unsigned char* at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | at[i];
  return value;
}

// The size in a PNG file's header, read through its chunks. SOIL's PNG decoder checks no chunk's
// checksum and reads past a chunk whose length was damaged: every chunk must be whole and match
// its CRC, the header first and the end last.
bool pngSize(const unsigned char* data, size_t size, uint32_t& width, uint32_t& height, std::string& why) {
  for (size_t at = 8; at + 12 <= size;) {
    const size_t length = bigEndian(data + at, 4);
    if (length > size - at - 12) break;
    const unsigned char* type = data + at + 4;
    if (bigEndian(type + 4 + length, 4) != crc32(type, length + 4)) {
      why = "a damaged PNG file (a chunk does not match its checksum)";
      return false;
    }
    const bool header = std::equal(type, type + 4, "IHDR");
    if ((at == 8) != header || (header && length != 13)) {
      why = "a PNG file without its header";
      return false;
    }
    if (header) {
      width = bigEndian(type + 4, 4);
      height = bigEndian(type + 8, 4);
    }
    if (std::equal(type, type + 4, "IEND")) return true;
    at += 12 + length;
  }
  why = "a PNG file cut short";
  return false;
}

// The size of a JPEG file's frame, read through its segments up to its end marker. SOIL's JPEG
// decoder reads a scan with whatever Huffman tables its memory holds when the file defined none
// for it (and crashes on them), and steps back and forth for ever over a segment cut short at the
// end of the file: every scan must come after the tables it names, and every segment must be
// whole, up to the end marker.
bool jpegSize(const unsigned char* data, size_t size, uint32_t& width, uint32_t& height, std::string& why) {
  bool framed = false, scanned = false;
  bool dcTable[4] = {}, acTable[4] = {};
  size_t at = 2;
  while (at + 2 <= size && data[at] == 0xff) {
    const unsigned char marker = data[at + 1];
    if (marker == 0xff) {
      ++at;
      continue;
    }
    if (marker == 0xd9) {
      if (framed && scanned) return true;
      break;
    }
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      at += 2;
      continue;
    }
    if (at + 4 > size) break;
    const size_t length = bigEndian(data + at + 2, 2);
    if (length < 2 || at + 2 + length > size) break;
    const unsigned char* segment = data + at + 4;
    const size_t segmentSize = length - 2;
    if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
      if (framed || segmentSize < 5) break;
      height = bigEndian(segment + 1, 2);
      width = bigEndian(segment + 3, 2);
      framed = true;
    } else if (marker == 0xc4) {
      // Tables: class and number, sixteen counts, then that many values each.
      for (size_t t = 0; t < segmentSize;) {
        if (t + 17 > segmentSize) break;
        const unsigned char kind = segment[t] >> 4, number = segment[t] & 15;
        size_t values = 0;
        for (int i = 1; i <= 16; ++i) values += segment[t + i];
        if (kind > 1 || number > 3 || t + 17 + values > segmentSize) break;
        (kind == 0 ? dcTable : acTable)[number] = true;
        t += 17 + values;
      }
    } else if (marker == 0xda) {
      if (!framed || segmentSize < 1 || segmentSize < 1 + 2u * segment[0]) break;
      for (size_t c = 0; c < segment[0]; ++c) {
        const unsigned char tables = segment[2 + 2 * c];
        if ((tables >> 4) > 3 || (tables & 15) > 3 || !dcTable[tables >> 4] || !acTable[tables & 15]) {
          why = "a JPEG scan without its Huffman tables";
          return false;
        }
      }
      scanned = true;
      // The coded data runs to the next marker that is not a restart (0xff 0x00 is a 0xff byte).
      at += 2 + length;
      while (at + 1 < size &&
             !(data[at] == 0xff && data[at + 1] != 0 && (data[at + 1] < 0xd0 || data[at + 1] > 0xd7)))
        ++at;
      continue;
    }
    at += 2 + length;
  }
  why = !framed    ? "a JPEG file without a frame header"
        : !scanned ? "a JPEG file without a scan"
                   : "a JPEG file cut short or damaged";
  return false;
}

// The size a PNG or JPEG file declares, read from its header before SOIL sees it: SOIL decodes
// other kinds too (TGA, BMP, PSD, HDR, DDS) whose decoders trust a header's size and write past
// what they allocate, and it allocates whatever a header asks for. The game's images are PNG and
// JPEG files; false (with `why`) for anything else.
bool declaredSize(const std::string& bytes, uint32_t& width, uint32_t& height, std::string& why) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  if (size > static_cast<size_t>(INT32_MAX)) {
    why = "too large a file";
    return false;
  }
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size >= 24 && std::equal(kPng, kPng + 8, data)) return pngSize(data, size, width, height, why);
  if (size >= 4 && data[0] == 0xff && data[1] == 0xd8) return jpegSize(data, size, width, height, why);
  why = "not a PNG or JPEG image";
  return false;
}

Prefetcher<DecodedImage>& prefetcher() {
  static Prefetcher<DecodedImage> images(decode);
  return images;
}

}  // namespace

DecodedImage decodeImage(const std::string& bytes) {
  DecodedImage image;
  uint32_t width = 0, height = 0;
  if (!declaredSize(bytes, width, height, image.error)) return image;
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide ||
      uint64_t{width} * height > kMostPixels) {
    image.error = size + " is too large an image";
    return image;
  }
  // SOIL decodes a file cut short to its full size, what is missing as noise: a few hundred
  // bytes that declare 64 million pixels take seconds. No file holds more pixels a byte than a
  // PNG file's compression (1032 a byte) or a grey JPEG file's smallest blocks (256) allow.
  const uint64_t mostPixelsAByte = bytes[0] == '\x89' ? 1032 : 256;
  if (uint64_t{width} * height > bytes.size() * mostPixelsAByte) {
    image.error = size + " pixels cannot be in a file of " + std::to_string(bytes.size()) + " bytes";
    return image;
  }
  {
    std::lock_guard<std::mutex> lock(soilLock);
    int channels = 0;
    unsigned char* pixels = SOIL_load_image_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                        static_cast<int>(bytes.size()), &image.width,
                                                        &image.height, &channels, SOIL_LOAD_RGB);
    if (pixels != nullptr && image.width > 0 && image.height > 0) {
      image.pixels.assign(pixels,
                          pixels + static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
    } else {
      image.width = 0;
      image.height = 0;
      image.error = SOIL_last_result();
    }
    if (pixels != nullptr) SOIL_free_image_data(pixels);
  }
  image.smaller = mipChain(image);
  return image;
}

bool fitsTextureLimit(DecodedImage& image, int largest) {
  if (image.pixels.empty() || (image.width <= largest && image.height <= largest)) return true;
  image.error = std::to_string(image.width) + " x " + std::to_string(image.height) +
                " is larger than the graphics driver's limit of " + std::to_string(largest);
  image.pixels.clear();
  image.smaller.clear();
  return false;
}

std::vector<MipLevel> mipChain(const DecodedImage& image) {
  std::vector<MipLevel> levels;
  if (image.pixels.empty()) return levels;
  size_t width = static_cast<size_t>(image.width), height = static_cast<size_t>(image.height);
  const std::vector<unsigned char>* above = &image.pixels;
  while (width > 1 || height > 1) {
    const size_t levelWidth = std::max<size_t>(1, width / 2), levelHeight = std::max<size_t>(1, height / 2);
    std::vector<unsigned char> pixels(levelWidth * levelHeight * 3);
    const unsigned char* source = above->data();
    for (size_t y = 0; y < levelHeight; ++y) {
      // The two rows and columns beneath each texel; a side of 1 above repeats its one row or column.
      const size_t row0 = std::min(2 * y, height - 1) * width, row1 = std::min(2 * y + 1, height - 1) * width;
      for (size_t x = 0; x < levelWidth; ++x) {
        const size_t x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
        for (size_t c = 0; c < 3; ++c) {
          const int sum = source[(row0 + x0) * 3 + c] + source[(row0 + x1) * 3 + c] +
                          source[(row1 + x0) * 3 + c] + source[(row1 + x1) * 3 + c];
          pixels[(y * levelWidth + x) * 3 + c] = static_cast<unsigned char>((sum + 2) / 4);
        }
      }
    }
    levels.push_back({static_cast<int>(levelWidth), static_cast<int>(levelHeight), std::move(pixels)});
    width = levelWidth;
    height = levelHeight;
    above = &levels.back().pixels;
  }
  return levels;
}

void prefetchImages(const std::vector<std::string>& paths) { prefetcher().queue(paths); }

DecodedImage loadImageRGB(const std::string& path) { return prefetcher().take(path); }

void stopImagePrefetch() { prefetcher().stop(); }
