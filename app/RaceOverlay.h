#pragma once
// The lines drawn over the race picture: the score at the top, the help block (F1), the frame
// rate (F2), boost and health at the bottom, and the pause notice.
#include <cstdint>
#include <vector>

#include "app/TextLine.h"

namespace Game {

// What the overlay shows in one frame.
struct OverlayState {
  int64_t score = 0;
  float boost = 0.0f;
  float health = 0.0f;
  bool helpShown = false;
  bool frameRateShown = false;
  int shownFrameRate = 0;
  bool paused = false;
};

// The overlay's lines for a picture of this size, in drawing order. Boost and health show
// truncated toward zero.
std::vector<TextLine> overlayLines(const OverlayState& state, int width, int height);

}  // namespace Game
