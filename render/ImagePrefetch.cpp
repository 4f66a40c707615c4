#include "render/ImagePrefetch.h"

#include <SOIL/SOIL.h>

#include <algorithm>
#include <mutex>

#include "render/Prefetch.h"

namespace {

// SOIL keeps its last result in a global: every decode holds this lock.
std::mutex soilLock;

DecodedImage decode(const std::string& path) {
  DecodedImage image;
  {
    std::lock_guard<std::mutex> lock(soilLock);
    int channels = 0;
    unsigned char* pixels = SOIL_load_image(path.c_str(), &image.width, &image.height, &channels, SOIL_LOAD_RGB);
    if (pixels != nullptr && image.width > 0 && image.height > 0) {
      image.pixels.assign(pixels, pixels + static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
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

Prefetcher<DecodedImage>& prefetcher() {
  static Prefetcher<DecodedImage> images(decode);
  return images;
}

}  // namespace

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
          const int sum = source[(row0 + x0) * 3 + c] + source[(row0 + x1) * 3 + c] + source[(row1 + x0) * 3 + c] +
                          source[(row1 + x1) * 3 + c];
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
