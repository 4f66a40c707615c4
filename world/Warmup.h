#pragma once
#include <functional>

class SceneNode;

// Fills the mesh, texture and shader caches with everything the track generator can put on the
// road, so that no piece streamed in during a race loads a file: the street pieces of every world,
// the portal, the wind wheel, the fan, the ape, the cubes, the ramp plank and the back wall.
//
// Called once at the title menu's set-up (through app/CacheWarmUp.h), after the worlds exist and
// the render targets have taken their texture units. Everything it builds is destroyed again;
// only the caches keep what was loaded. It draws nothing from rand(), so the tracks stay the ones
// the unseeded sequence gives, and it leaves currentPhysicsWorld and currentWorld as it found
// them. Needs a GL context.
// `whileBuilt`, when given, is called with the node that holds all of it before it is destroyed,
// while the scratch physics world it stands in is still current.
void warmTrackCaches(const std::function<void(SceneNode& built)>& whileBuilt = nullptr);
