/*
 * Turns positions and sizes given in layout pixels into picture pixels for text lines and filled
 * rectangles. A LineLayout takes its scale from overlayScale once, when constructed, and its
 * placing methods multiply offsets and sizes by it, then measure from the picture's real edges.
 * The y axis points upward, so distances from the top are subtracted from the height.
 */
#include "app/TextLine.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "render/TextRenderer.h"

namespace Game {

std::string decimal(int64_t value) {
  char buffer[32];
  // The longest value, -9223372036854775808, takes 20 characters and the terminator, so 32 bytes
  // hold any input.
  std::snprintf(buffer, sizeof buffer, "%" PRId64, value);
  return buffer;
}

float overlayScale(int width, int height) {
  const float byHeight = static_cast<float>(height) / kLayoutHeight;
  // Narrower than 4:3, the width decides, so the longest help line still fits.
  const float byWidth = static_cast<float>(width) / (kLayoutHeight * 4.0f / 3.0f);
  // A 1280x720 picture gives min(0.667, 0.889) = 0.667, a 720x1080 one min(1, 0.5) = 0.5. A
  // negative size gives 0 rather than mirrored positions.
  return std::max(std::min(byHeight, byWidth), 0.0f);
}

LineLayout::LineLayout(int width, int height)
    : w_(static_cast<float>(width)), h_(static_cast<float>(height)), s_(overlayScale(width, height)) {}

TextLine LineLayout::fromTop(const std::string& text, float x, float below, float size,
                             glm::vec3 colour) const {
  return {text, x * s_, h_ - below * s_, size * s_, colour};
}

TextLine LineLayout::fromBottom(const std::string& text, float x, float above, float size,
                                glm::vec3 colour) const {
  return {text, x * s_, above * s_, size * s_, colour};
}

TextLine LineLayout::fromTopRight(const std::string& text, float fromRight, float below, float size,
                                  glm::vec3 colour) const {
  return {text, w_ - fromRight * s_, h_ - below * s_, size * s_, colour};
}

TextLine LineLayout::centredFromBottom(const std::string& text, float above, float size,
                                       glm::vec3 colour) const {
  // The width is measured at the scaled size because w_ is in picture pixels; text wider than the
  // picture starts at a negative x.
  return {text, (w_ - textWidth(text, size * s_)) / 2.0f, above * s_, size * s_, colour};
}

TextLine LineLayout::centredFromTop(const std::string& text, float below, float size,
                                    glm::vec3 colour) const {
  return {text, (w_ - textWidth(text, size * s_)) / 2.0f, h_ - below * s_, size * s_, colour};
}

FlatRect LineLayout::rectFromTop(float left, float below, float width, float height, glm::vec3 colour,
                                 float opacity) const {
  // At 1280x720, `below` 90 and `height` 30 give a top of 660 and a bottom of 640.
  const float top = h_ - below * s_;
  return {left * s_, top - height * s_, (left + width) * s_, top, colour, opacity};
}

FlatRect LineLayout::rectFromBottom(float left, float above, float width, float height, glm::vec3 colour,
                                    float opacity) const {
  return {left * s_, above * s_, (left + width) * s_, (above + height) * s_, colour, opacity};
}

}  // namespace Game
