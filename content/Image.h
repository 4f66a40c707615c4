#pragma once
// An RGB image held as floats in [0, 1] (display values, not linear light), authored upright:
// row 0 is the top row, as the game's image loader delivers it.
#include <algorithm>
#include <glm/glm.hpp>
#include <string>
#include <thread>
#include <vector>

namespace content {

class Image {
 public:
  Image(int width, int height, glm::vec3 fill = glm::vec3(0.0f));

  int width() const { return width_; }
  int height() const { return height_; }
  glm::vec3& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  const glm::vec3& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  // Wraps the coordinates, for textures that repeat.
  glm::vec3& wrapped(int x, int y);

  // Calls f(x, y, u, v) for every pixel and stores its colour; u and v are the pixel centre in
  // [0, 1), v measured from the top row. Rows are shared out over the machine's cores, so f must
  // be a pure function of its arguments.
  template <class F>
  void fill(F f) {
    auto rows = [&](int first, int step) {
      for (int y = first; y < height_; y += step)
        for (int x = 0; x < width_; ++x) at(x, y) = f(x, y, (x + 0.5f) / width_, (y + 0.5f) / height_);
    };
    const int workers = std::max(1, std::min(8, static_cast<int>(std::thread::hardware_concurrency())));
    std::vector<std::thread> threads;
    for (int k = 1; k < workers; ++k) threads.emplace_back(rows, k, workers);
    rows(0, workers);
    for (auto& t : threads) t.join();
  }

  // 8-bit RGB with a fixed ordered dither of half a step, so smooth gradients do not band.
  std::vector<unsigned char> toRgb8() const;

 private:
  int width_;
  int height_;
  std::vector<glm::vec3> pixels_;
};

// These create the parent directories and print the path on failure.
bool writePng(const Image& image, const std::string& path);
// With an alpha channel: `alpha` holds one coverage in [0, 1] per pixel, row by row; the colours
// are not premultiplied.
bool writePng(const Image& image, const std::vector<float>& alpha, const std::string& path);
bool writeJpg(const Image& image, const std::string& path, int quality);

}  // namespace content
