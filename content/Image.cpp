/*
 * Turns float RGB pictures into PNG and JPEG files. Each writer first creates the target's parent
 * directory, then reduces the picture to dithered 8-bit RGB and passes those bytes to
 * stb_image_write. A failure at any step prints a message and returns false, so callers can carry
 * on with other files.
 */
#include "Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace content {

Image::Image(int width, int height, glm::vec3 fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill) {}

// C++ `%` keeps the sign of the dividend, so negative remainders are shifted up by one size: at
// width 8, x = -3 stays -3 and becomes 5. Both sizes must be non-zero.
glm::vec3& Image::wrapped(int x, int y) {
  x %= width_;
  y %= height_;
  if (x < 0) x += width_;
  if (y < 0) y += height_;
  return at(x, y);
}

std::vector<unsigned char> Image::toRgb8() const {
  // 4x4 Bayer matrix, centred on zero, in units of one 8-bit step.
  static const float bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  std::vector<unsigned char> out(pixels_.size() * 3);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const float d = (bayer[y & 3][x & 3] + 0.5f) / 16.0f - 0.5f;
      const glm::vec3& p = at(x, y);
      for (int c = 0; c < 3; ++c) {
        // The offset d runs from -0.47 to +0.47, so whole levels stay put while fractions become a
        // pattern: 100.25 rounds up to 101 only where the matrix holds 12 or more, 4 pixels in 16,
        // which keeps the average.
        const float v = std::floor(std::clamp(p[c], 0.0f, 1.0f) * 255.0f + 0.5f + d);
        out[(static_cast<size_t>(y) * width_ + x) * 3 + c] =
            static_cast<unsigned char>(std::clamp(v, 0.0f, 255.0f));
      }
    }
  }
  return out;
}

namespace {

bool makeParent(const std::string& path) {
  std::error_code ec;
  const auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // An existing directory leaves `ec` clear, as does a path without a parent, so only real
  // failures end here.
  if (ec) {
    std::printf("content: cannot create the directory of %s: %s\n", path.c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

bool writePng(const Image& image, const std::string& path) {
  if (!makeParent(path)) return false;
  const auto rgb = image.toRgb8();
  if (!stbi_write_png(path.c_str(), image.width(), image.height(), 3, rgb.data(), image.width() * 3)) {
    std::printf("content: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

bool writePng(const Image& image, const std::vector<float>& alpha, const std::string& path) {
  // Checked before touching the disk, since the loop below indexes the colour bytes by alpha's
  // length.
  if (alpha.size() != static_cast<size_t>(image.width()) * image.height()) {
    std::printf("content: %s: alpha does not match the image size\n", path.c_str());
    return false;
  }
  if (!makeParent(path)) return false;
  const auto rgb = image.toRgb8();
  std::vector<unsigned char> rgba(alpha.size() * 4);
  for (size_t i = 0; i < alpha.size(); ++i) {
    for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = rgb[i * 3 + c];
    // Alpha is rounded without dither, so edges stay smooth: 0.5 gives 128. Colour is not
    // multiplied by it.
    rgba[i * 4 + 3] = static_cast<unsigned char>(std::lround(std::clamp(alpha[i], 0.0f, 1.0f) * 255.0f));
  }
  if (!stbi_write_png(path.c_str(), image.width(), image.height(), 4, rgba.data(), image.width() * 4)) {
    std::printf("content: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

bool writeJpg(const Image& image, const std::string& path, int quality) {
  if (!makeParent(path)) return false;
  const auto rgb = image.toRgb8();
  if (!stbi_write_jpg(path.c_str(), image.width(), image.height(), 3, rgb.data(), quality)) {
    std::printf("content: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace content
