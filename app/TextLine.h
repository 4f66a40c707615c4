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
  // Less than 1 while a line fades.
  float opacity = 1.0f;
};

// A filled rectangle on a flat screen, in pixels of the picture from the bottom-left corner.
struct FlatRect {
  float left, bottom, right, top;
  glm::vec3 colour;
  float opacity;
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
  TextLine centredFromTop(const std::string& text, float below, float size, glm::vec3 colour) const;
  // A rectangle laid out as the lines are: `left` and `width` from the left edge, its top
  // `below` the picture's top, `height` high (all in layout pixels).
  FlatRect rectFromTop(float left, float below, float width, float height, glm::vec3 colour,
                       float opacity) const;
  FlatRect rectFromBottom(float left, float above, float width, float height, glm::vec3 colour,
                          float opacity) const;

 private:
  float w_, h_, s_;
};

}  // namespace Game
