#pragma once
// A line of text on a flat screen (the race overlay, the score screen, the settings screen), and
// the layout they share: laid out for a picture 1080 pixels high and scaled to any other.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>

namespace Game {

// One line, in pixels of the picture from the bottom-left corner (y upward), with its scale on
// the 48-pixel glyphs and its colour.
struct TextLine {
  std::string text;
  float x;
  float y;
  float scale;
  glm::vec3 colour;
};

// The screens are laid out for a picture this many pixels high; at any other size their positions
// and text sizes scale together by overlayScale.
constexpr float kLayoutHeight = 1080.0f;
// The picture's height over kLayoutHeight, or, for a picture narrower than 4:3, its width over
// that of a 4:3 picture of that height.
float overlayScale(int width, int height);

// `value` in decimal digits, with a minus sign when negative.
std::string decimal(int64_t value);

// Places lines laid out for a picture 1080 pixels high in a picture of any size: positions from
// the left, the top or the bottom edge and the text size all scale together.
class LineLayout {
 public:
  LineLayout(int width, int height);
  float scale() const { return s_; }
  TextLine fromTop(const std::string& text, float x, float below, float size, glm::vec3 colour) const;
  TextLine fromBottom(const std::string& text, float x, float above, float size, glm::vec3 colour) const;
  TextLine fromTopRight(const std::string& text, float fromRight, float below, float size,
                        glm::vec3 colour) const;
  TextLine centredFromBottom(const std::string& text, float above, float size, glm::vec3 colour) const;

 private:
  float w_, h_, s_;
};

}  // namespace Game
