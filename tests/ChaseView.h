#pragma once
// The race's view of a ship standing at the origin, for the exhaust tests: the race's own chase
// camera and exhaust placement (app/RaceCameraRig.h).
#include "app/RaceCameraRig.h"

namespace chaseview {

using Game::chaseCamera;
using Game::placeBehind;

}  // namespace chaseview
