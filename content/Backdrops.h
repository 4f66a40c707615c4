#pragma once
// The large backdrop images: the four skies and the title screen's panel.
//
// Sky layout (all four skies): equirectangular, 2048 x 1024. u (the column, 0 at the left edge,
// 1 at the right) is the longitude, 0..1 for a full turn, and the left and right edges meet
// seamlessly. v is the latitude: v = 0 at the bottom row looks straight down, v = 0.5 (the middle
// row) is the horizon, v = 1 at the top row looks straight up. The sky model maps its texture
// coordinates the same way, so each image shows upright. Each sky's main feature (sun, moon,
// eclipse) sits near u = 0.5.
#include "Image.h"

namespace content {

Image makeSunsetSky();     // the race's first sky: low sun, glowing clouds, mountains
Image makeMoonSky();       // default world: night, stars, a big moon
Image makeBlueSky();       // bright world: clear blue, cumulus, high sun
Image makeHellSky();       // hell world: red glow, smoke, an eclipsed sun, volcanoes
Image makeWelcomePanel();  // title backdrop, 2048 x 1024, no text of its own

// The title backdrop's scene as a picture function, for the backdrop and the desktop icon. sx runs
// right from the middle, sy down from the top edge of the backdrop, both in backdrop heights; px
// is one pixel in those units (the width of the antialiasing). The eye stands kTitleEyeHeight
// above flat ground and looks level: a point x to the side, y above the ground and z ahead shows
// at sx = x / z, sy = kTitleHorizon + (kTitleEyeHeight - y) / z. The road runs straight ahead
// along x = 0 towards the sun on the horizon.
constexpr float kTitleHorizon = 0.6f;
constexpr float kTitleEyeHeight = 0.08f;
constexpr float kTitleRoadHalfWidth = 0.1f;
glm::vec3 titleScene(float sx, float sy, float px);

}  // namespace content
