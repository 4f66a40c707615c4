#pragma once
// The whole picture of one race frame, in the order the race needs it: the shadow pass, the
// scene-texture pass, the screen pass (culled, counted, motion-blurred) and the boost particles
// over everything. The race calls it between its scene update and its overlay.
namespace tavo {
namespace Scene {
class SceneObject;
}
}  // namespace tavo
class Light;

// What each pass of the last race frame cost while timeRaceFramePasses was set, in
// milliseconds: wall-clock time, and the CPU time of the whole process (the software
// rasteriser's threads included), which a machine busy with other work disturbs far less.
struct RacePassTimes {
  double shadowMs = 0.0, sceneMs = 0.0, screenMs = 0.0, particlesMs = 0.0;
  double shadowCpuMs = 0.0, sceneCpuMs = 0.0, screenCpuMs = 0.0, particlesCpuMs = 0.0;
};
// When set (the bench's --passes), every race frame waits for each pass to finish before the
// next starts and records the times in lastRacePassTimes; the waits make the frame slower.
extern bool timeRaceFramePasses;
extern RacePassTimes lastRacePassTimes;

// Draws the race frame through activeCamera and its skyBox.
// `root` is the race's scene root, `vehicle` whatever draws the player's ship (both may be
// drawn through their own draw(), which recurses), `particles` the boost particle system, drawn
// last with the depth test off; `vehicle` and `particles` may be null. `light` becomes the
// registered scene light (lights[0]); `frameTime` (seconds) becomes lastFrameTime.
// drawnObjects starts from 0 and counts the objects the screen pass drew. Leaves framebuffer 0
// bound with the window viewport and the depth test on.
void renderRaceFrame(tavo::Scene::SceneObject* root, tavo::Scene::SceneObject* vehicle,
                     tavo::Scene::SceneObject* particles, Light* light, float frameTime);
