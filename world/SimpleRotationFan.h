#pragma once
// A fan of four green bars that turns by itself at 90 degrees per second about z. Its blades
// are static SimpleCube bodies tagged TypeTag::FanBlade (a blade hit in the race's rules), held
// as the node's physics objects, so the turn moves them in world space about the node's world
// position. The fan node itself is never translated: its parents place it.
#include "scene/SceneNode.h"

class SimpleRotationFan : public SceneNode {
 public:
  // Builds the four blades; needs currentPhysicsWorld.
  SimpleRotationFan();
  ~SimpleRotationFan() override;

  // Turns the node by deltaTime x 90 degrees about (0, 0, 1), then updates as a SceneNode.
  void update(float deltaTime) override;
};
