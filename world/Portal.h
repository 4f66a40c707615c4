#pragma once
// The gate between two worlds, standing across the road at the far end of the piece where the
// generator's countdown ran out. Its ring spins at 90 degrees per second about the track's
// direction; a totem pole stands beside it. The first time the vehicle passes through the ring
// the sky becomes the current world's and its music loop starts; a portal never fires again.
#include "scene/SceneNode.h"

class ManagedGhostTrigger;

class Portal : public SceneNode {
 public:
  // The ring (drawable of an armed trigger volume 140 x 140 x 6 at the node's origin, watching
  // the vehicle's tag) and the totem pole (a plain drawable of the node). Needs
  // currentPhysicsWorld.
  Portal();
  ~Portal() override;

  // Spins the trigger (and with it the ring) by deltaTime x 90 degrees about its own z axis,
  // then updates as a SceneNode.
  void update(float deltaTime) override;

  // The vehicle is inside the ring: hand the current world's sky box to the active camera, pause
  // the music and the effects, start the current world's music loop when sound is on, and
  // disarm the trigger. Does nothing once the trigger has fired. `other` is not used.
  virtual void onTrigger(tavo::Scene::SceneObject* other);

  // Also one of the node's physics objects, which owns it.
  ManagedGhostTrigger* trigger = nullptr;
};
