/*
 * Reads the window's back buffer, encodes it as PNG in memory and writes that to a new file,
 * returning true only once all bytes are written and the file is closed.
 */
#include "render/Screenshot.h"

#include <GL/glew.h>
#include <fcntl.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Appends, so the result holds however many pieces stb delivers.
void appendBytes(void* context, void* data, int size) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(context);
  const auto* from = static_cast<const unsigned char*>(data);
  bytes->insert(bytes->end(), from, from + size);
}

}  // namespace

bool writeRgbPng(const std::string& path, int width, int height, const unsigned char* pixels, bool bottomUp) {
  if (width <= 0 || height <= 0) return false;
  // Encoded in memory first: stb's own file writer checks neither its writes nor the close.
  std::vector<unsigned char> png;
  // The flip flag is global to stb, so it goes back to 0 after encoding.
  stbi_flip_vertically_on_write(bottomUp ? 1 : 0);
  const bool encoded = stbi_write_png_to_func(appendBytes, &png, width, height, 3, pixels, width * 3) != 0;
  stbi_flip_vertically_on_write(0);
  if (!encoded || png.empty()) return false;

  // O_EXCL refuses a path that exists, so an older file is neither overwritten nor unlinked on
  // failure.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written = true;
  // A write may take only part of the data, so the next one resumes at `done`; EINTR is retried, a
  // result of 0 counts as failure.
  for (size_t done = 0; written && done < png.size();) {
    const ssize_t n = write(fd, png.data() + done, png.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  // Some file systems report a full disk only when the file is closed.
  if (close(fd) != 0) written = false;
  if (!written) unlink(path.c_str());
  return written;
}

bool saveFramePng(int width, int height, const std::string& path) {
  if (width <= 0 || height <= 0) return false;
  const size_t row = static_cast<size_t>(width) * 3;
  std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
  GLint readFramebuffer = 0, alignment = 4;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // Rows must be unpadded to fit `pixels`: at width 101 a row is 303 bytes, which an alignment of
  // 4 would stretch to 304.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
  // GL's rows run bottom up; the file's top down.
  return writeRgbPng(path, width, height, pixels.data(), true);
}
