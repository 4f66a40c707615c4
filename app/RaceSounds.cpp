/*
 * Passes on the vehicle's speed without its sign, or 0 when it has no raycastVehicle, with its
 * boost flag.
 */
#include "app/RaceSounds.h"

#include <cmath>

#include "base/Sound.h"
#include "physics/Vehicle.h"

namespace Game {

void playDriveSounds(const Vehicle& vehicle) {
  const float speedKmh =
      vehicle.raycastVehicle != nullptr ? std::fabs(vehicle.raycastVehicle->getCurrentSpeedKmHour()) : 0.0f;
  SoundSystem::driveSounds(speedKmh, vehicle.boostActive);
}

}  // namespace Game
