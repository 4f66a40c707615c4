/*
 * Turns each line of text into its box and tests the boxes against the picture's edges and against
 * each other, gathering the findings as text.
 */
#include "support/TextLayout.h"

#include "render/TextRenderer.h"

namespace testsupport {

namespace {

bool intersect(const TextBox& a, const TextBox& b) {
  // Strict comparisons: a box ending at x = 100 and one starting there only touch and do not
  // count.
  return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

}  // namespace

std::string layoutFaults(const std::vector<Game::TextLine>& lines, int width, int height) {
  std::string faults;
  std::vector<TextBox> boxes;
  for (const Game::TextLine& line : lines) boxes.push_back(textBox(line.text, line.x, line.y, line.scale));
  for (size_t i = 0; i < lines.size(); ++i) {
    const TextBox& box = boxes[i];
    if (box.left < 0.0f || box.bottom < 0.0f || box.right > static_cast<float>(width) ||
        box.top > static_cast<float>(height))
      faults += "'" + lines[i].text + "' leaves the picture\n";
    // Starting at i + 1 reports each pair once.
    for (size_t j = i + 1; j < lines.size(); ++j)
      if (intersect(box, boxes[j])) faults += "'" + lines[i].text + "' overlaps '" + lines[j].text + "'\n";
  }
  return faults;
}

}  // namespace testsupport
