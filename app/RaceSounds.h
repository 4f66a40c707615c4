#pragma once
// What a race frame tells the sound: the ship's speed for the engine and whether it boosts.
class Vehicle;

namespace Game {

// Once a frame while the race runs (not while it is paused, nor on the score screen: the engine
// and the boost fade out by themselves when the calls stop).
void playDriveSounds(const Vehicle& vehicle);

}  // namespace Game
