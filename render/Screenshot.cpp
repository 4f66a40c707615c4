#include "render/Screenshot.h"

#include <GL/glew.h>
#include <stb/stb_image_write.h>

#include <vector>

bool saveFramePng(int width, int height, const std::string& path) {
  if (width <= 0 || height <= 0) return false;
  const size_t row = static_cast<size_t>(width) * 3;
  std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
  GLint readFramebuffer = 0, alignment = 4;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
  // GL's rows run bottom up; the file's top down.
  stbi_flip_vertically_on_write(1);
  const bool written = stbi_write_png(path.c_str(), width, height, 3, pixels.data(), static_cast<int>(row)) != 0;
  stbi_flip_vertically_on_write(0);
  return written;
}
