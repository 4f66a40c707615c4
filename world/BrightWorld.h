#pragma once
// The bright world: the street drawn in half-transparent white under a blue sky. It collides
// with the default world's shapes: the straights with the same road box and wall hulls, the
// curves with the six-box floor and the border triangles of the default models (the right
// curve's from the border models without the "22").
#include "world/DefaultWorld.h"

class BrightWorld : public DefaultWorld {
 public:
  // Sky "Textures/skyboxes/skybox_bluesky.png".
  BrightWorld();

  // Road and two walls, three drawables on three bodies.
  void buildStraight(SceneNode* node) override;
  // Three bodies, two drawables: an undrawn border body first (at the origin), the drawn
  // borders on the other border's triangles, then the drawn road on the floor.
  void buildCurveLeft(SceneNode* node) override;
  void buildCurveRight(SceneNode* node) override;
  // BrightWorldMusic.
  int getMusicStream() override;
  // 2.
  int getWorldId() override;

 private:
  void buildBrightCurve(SceneNode* node, bool left);
};
