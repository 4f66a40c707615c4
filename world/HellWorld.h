#pragma once
// The hell world: the default world's pieces (same models, shapes, placements and tags) with
// glowing hell images, under a red sky, with its own music.
#include "world/DefaultWorld.h"

class HellWorld : public DefaultWorld {
 public:
  // Sky "Textures/skyboxes/skybox_hell.png".
  HellWorld();

  void buildStraight(SceneNode* node) override;
  void buildCurveLeft(SceneNode* node) override;
  void buildCurveRight(SceneNode* node) override;
  // HellWorldMusic.
  int getMusicStream() override;
  // 3.
  int getWorldId() override;
};
