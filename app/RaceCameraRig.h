#pragma once
// How the race looks at its track: the camera's projection and the light with its shadow
// volume. The race, the cache warm-up and the tests that draw race pictures all take them here.
#include <glm/glm.hpp>
#include <memory>

class Light;

namespace Game {

// The race camera's projection for a picture of this size (16:9 when the height is 0).
// The field-of-view argument is taken as radians as it stands: tan(27.5) is negative, which
// turns the picture by 180 degrees; the race root's and the camera follow's half turns expect it.
glm::mat4 raceProjection(int width, int height);

// The race's white light, its shadow volume an eighth of the window's size (in screen
// coordinates) each way.
std::unique_ptr<Light> makeRaceLight(int windowWidth, int windowHeight);

}  // namespace Game
