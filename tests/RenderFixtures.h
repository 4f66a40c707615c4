#pragma once
// Small model and image files written by the rendering tests into a scratch folder of their own,
// and an off-screen target to render into and read back.
#include <GL/glew.h>
#include <stdlib.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/GlObject.h"
#include "support/ScratchFolder.h"

namespace renderfixtures {

// A scratch folder, removed with everything in it when the object goes.
using TempDir = testsupport::ScratchFolder;

// An OBJ whose vertex i (i = 0 .. n-1, one face corner each) lies at (i + 1, 0.5, -1), so a
// hull point tells which vertex it came from. The corners go into triangles in order; one or
// two corners left over form a point or a line.
inline std::string numberedVerticesObj(int n) {
  std::ostringstream obj;
  for (int i = 0; i < n; ++i) obj << "v " << (i + 1) << " 0.5 -1\n";
  int i = 1;
  for (; i + 2 <= n; i += 3) obj << "f " << i << ' ' << i + 1 << ' ' << i + 2 << '\n';
  if (n - (i - 1) == 2) obj << "l " << i << ' ' << i + 1 << '\n';
  if (n - (i - 1) == 1) obj << "p " << i << '\n';
  return obj.str();
}

// A unit-square quad in the plane z = `z`, spanning x0..x1 and y0..y1, facing +z, with the
// texture rectangle u0..u1, v0..v1 (v up, as modelling tools write it).
struct Quad {
  float x0, y0, x1, y1, z;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// One `o` object per quad, so each becomes its own sub-mesh in file order.
inline std::string quadsObj(const std::vector<Quad>& quads) {
  std::ostringstream obj;
  int base = 0;
  for (size_t q = 0; q < quads.size(); ++q) {
    const Quad& k = quads[q];
    obj << "o part" << q << '\n';
    obj << "v " << k.x0 << ' ' << k.y0 << ' ' << k.z << '\n';
    obj << "v " << k.x1 << ' ' << k.y0 << ' ' << k.z << '\n';
    obj << "v " << k.x1 << ' ' << k.y1 << ' ' << k.z << '\n';
    obj << "v " << k.x0 << ' ' << k.y1 << ' ' << k.z << '\n';
    obj << "vt " << k.u0 << ' ' << k.v0 << '\n';
    obj << "vt " << k.u1 << ' ' << k.v0 << '\n';
    obj << "vt " << k.u1 << ' ' << k.v1 << '\n';
    obj << "vt " << k.u0 << ' ' << k.v1 << '\n';
    obj << "vn 0 0 1\n";
    const int a = base + 1, b = base + 2, c = base + 3, d = base + 4, n = static_cast<int>(q) + 1;
    obj << "f " << a << '/' << a << '/' << n << ' ' << b << '/' << b << '/' << n << ' ' << c << '/' << c
        << '/' << n << '\n';
    obj << "f " << a << '/' << a << '/' << n << ' ' << c << '/' << c << '/' << n << ' ' << d << '/' << d
        << '/' << n << '\n';
    base += 4;
  }
  return obj.str();
}

// A cube spanning -1..1 with outward normals and a full texture on every face.
inline std::string cubeObj() {
  return "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
         "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
         "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
         "vn 0 0 -1\nvn 0 0 1\nvn -1 0 0\nvn 1 0 0\nvn 0 -1 0\nvn 0 1 0\n"
         "f 2/1/1 1/2/1 4/3/1\nf 2/1/1 4/3/1 3/4/1\n"
         "f 5/1/2 6/2/2 7/3/2\nf 5/1/2 7/3/2 8/4/2\n"
         "f 1/1/3 5/2/3 8/3/3\nf 1/1/3 8/3/3 4/4/3\n"
         "f 6/1/4 2/2/4 3/3/4\nf 6/1/4 3/3/4 7/4/4\n"
         "f 1/1/5 2/2/5 6/3/5\nf 1/1/5 6/3/5 5/4/5\n"
         "f 8/1/6 7/2/6 3/3/6\nf 8/1/6 3/3/6 4/4/6\n";
}

using Rgb = std::array<unsigned char, 3>;

// Writes a PNG of `width` x `height` RGB pixels, rows from the top; defined in one test file.
bool writePng(const std::string& path, int width, int height, const std::vector<Rgb>& pixels);

// An image whose top half is `top` and bottom half `bottom`.
inline std::vector<Rgb> twoBands(int width, int height, Rgb top, Rgb bottom) {
  std::vector<Rgb> pixels(static_cast<size_t>(width * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<size_t>(y * width + x)] = y < height / 2 ? top : bottom;
  return pixels;
}

// An off-screen colour + depth target of its own size; bound while it lives.
class OffscreenTarget {
 public:
  OffscreenTarget(int width, int height) : width_(width), height_(height) {
    glGetIntegerv(GL_VIEWPORT, previousViewport_);
    framebuffer_ = GlFramebuffer::create();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    color_ = GlRenderbuffer::create();
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    depth_ = GlRenderbuffer::create();
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glViewport(0, 0, width, height);
  }
  ~OffscreenTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(previousViewport_[0], previousViewport_[1], previousViewport_[2], previousViewport_[3]);
  }
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  bool complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }
  void clear(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // The pixel at (x, y), y counted from the top of the picture.
  Rgb pixel(int x, int y) const {
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
  }
  // The whole picture, rows from the top.
  std::vector<Rgb> pixels() const {
    std::vector<unsigned char> rgba(static_cast<size_t>(width_ * height_ * 4));
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<Rgb> out(static_cast<size_t>(width_ * height_));
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const unsigned char* p = &rgba[static_cast<size_t>(((height_ - 1 - y) * width_ + x) * 4)];
        out[static_cast<size_t>(y * width_ + x)] = {p[0], p[1], p[2]};
      }
    return out;
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_;
  int height_;
  GLint previousViewport_[4] = {0, 0, 0, 0};
  GlFramebuffer framebuffer_;
  GlRenderbuffer color_;
  GlRenderbuffer depth_;
};

}  // namespace renderfixtures
