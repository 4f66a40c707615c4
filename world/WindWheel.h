#pragma once
// A white three-bladed wind turbine that stands beside every track piece. The pole is a static
// physics object of the wheel (a cylinder 160 high) and never moves once placed; the blades are
// plain drawables of the child node `rotor`, which turns at 90 degrees per second in the negative
// sense about its own x axis and is drawn through its ancestors' matrices.
#include "scene/SceneNode.h"

class WindWheel : public SceneNode {
 public:
  // Builds pole and rotor and turns the wheel by 90 degrees about y; needs currentPhysicsWorld.
  WindWheel();
  ~WindWheel() override;

  // Turns `rotor` by deltaTime x (-90) degrees about (1, 0, 0), then updates as a SceneNode.
  void update(float deltaTime) override;

  // A child node of this wheel, destroyed with it.
  SceneNode* rotor = nullptr;
};
