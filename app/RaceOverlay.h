#pragma once
// The lines drawn over the race picture: the score at the top, the help block (F1), the frame
// rate (F2), boost and health at the bottom with a bar beside each, the speed in the lower right
// corner, the pause notice and panel, a hit's red flash, a pick-up's short text and the first
// race's hint.
#include <cstdint>
#include <string>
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
  // -1 until the first measurement, which shows as "...".
  int shownFrameRate = 0;
  bool paused = false;
  float speedKmh = 0.0f;
  // 1 just after a hit that cost health, falling to 0: the red edges and the tinted Health line.
  float hitFlash = 0.0f;
  // The last pick-up's text ("+health", "+boost") and its weight, 1 fading to 0.
  std::string pickUpText;
  float pickUpFade = 0.0f;
  // The first race's hint: 1 while it shows, fading to 0 at its end.
  float hintFade = 0.0f;
};

// How long a hit's flash, a pick-up's text and the first race's hint show, in seconds of race
// time, and the hint's fade at its end (also once a key that is not for driving ends it).
constexpr float kHitFlashSeconds = 0.4f;
constexpr float kPickUpSeconds = 1.0f;
constexpr float kHintSeconds = 8.0f;
constexpr float kHintFadeSeconds = 1.5f;

// The hint the first race of a run shows, its two lines naming the keys in use.
std::vector<std::string> firstRaceHint();

// The overlay's lines for a picture of this size, in drawing order. Boost and health show
// truncated toward zero.
// While paused the help block gives way to the pause panel, which lists the keys.
std::vector<TextLine> overlayLines(const OverlayState& state, int width, int height);
// The rectangles drawn under those lines: the bars, the hit flash's edges, the pause panel.
std::vector<FlatRect> overlayRects(const OverlayState& state, int width, int height);

}  // namespace Game
