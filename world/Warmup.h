#pragma once
#include <functional>
#include <vector>

class SceneNode;

// Fills the mesh, texture and shader caches with everything the track generator can put on the
// road, so that no piece streamed in during a race loads a file: the street pieces of every world,
// the portal, the wind wheel, the fan, the ape, the cubes, the ramp plank and the back wall.
//
// The work comes in groups (one per world, then the props), so that start-up can spread it over
// the title's frames (app/CacheWarmUp.h). Everything a group builds is destroyed again; only the
// caches keep what was loaded. Nothing here draws from rand(), so the tracks stay the ones the
// unseeded sequence gives, and currentPhysicsWorld and currentWorld are left as they were found.
// Needs a GL context, the worlds (createWorlds) and, for the programs, the render targets' texture
// units already taken.

// Adds one group's pieces to the node it is given.
using TrackWarmUpGroup = std::function<void(SceneNode& pieces)>;

// The groups, for the worlds that exist now: each world's street pieces, then the props.
std::vector<TrackWarmUpGroup> trackWarmUpGroups();

// Builds `group` into a node of its own, in a scratch physics world that is current meanwhile;
// `whileBuilt`, when given, is called with that node before it is destroyed.
void warmTrackGroup(const TrackWarmUpGroup& group,
                    const std::function<void(SceneNode& built)>& whileBuilt = nullptr);

// Every group, one after the other.
void warmTrackCaches(const std::function<void(SceneNode& built)>& whileBuilt = nullptr);
