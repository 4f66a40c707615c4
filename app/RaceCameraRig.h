#pragma once
// How the race looks at its track: the camera's projection, the chase view of the ship with its
// exhaust behind it, and the light with its shadow volume. The race, the cache warm-up and the
// tests that draw race pictures all take them here.
#include <glm/glm.hpp>
#include <memory>

class BoostParticle;
class Camera;
class Light;

namespace Game {

// The race camera's projection for a picture of this aspect (width over height).
// The field-of-view argument is taken as radians as it stands: tan(27.5) is negative, which
// turns the picture by 180 degrees; the race root's and the camera follow's half turns expect it.
glm::mat4 raceProjection(float aspect);

// The race's chase view of a ship standing at the origin: 4 above and 10 behind it, looking along
// its +z, with raceProjection(aspect).
std::unique_ptr<Camera> chaseCamera(float aspect);
// Places the exhaust behind the ship that `camera` chases, as the vehicle places it every frame.
void placeBehind(BoostParticle& particles, const Camera& camera);

// The race's white light, its shadow volume an eighth of the window's size (in screen
// coordinates) each way.
std::unique_ptr<Light> makeRaceLight(int windowWidth, int windowHeight);

}  // namespace Game
