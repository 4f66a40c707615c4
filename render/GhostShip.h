#pragma once
// The daily track's ghost as it is drawn: the player's ship model, see-through and tinted, at a
// pose the race hands it every frame. It is drawn by the lit passes only, never into the shadow
// map, so it casts no shadow; it has no body and no sound, so nothing touches or hears it.
// Needs a GL context (the model and its program come from the caches).
#include <glm/glm.hpp>

#include "render/SceneObject.h"

namespace tavo {
namespace Scene {
class ColoredMeshSceneObject;
}
}  // namespace tavo

class GhostShip : public tavo::Scene::SceneObject {
 public:
  GhostShip();
  ~GhostShip() override;
  GhostShip(const GhostShip&) = delete;
  GhostShip& operator=(const GhostShip&) = delete;

  // Outside the shadow pass, draws the model at modelMatrix (the pose of the ship's own model).
  using tavo::Scene::SceneObject::draw;
  void draw(const RenderPass& pass) override;

  // The see-through ship model, owned.
  tavo::Scene::ColoredMeshSceneObject* drawable = nullptr;
};

// How see-through the ghost is: the alpha of its colour.
constexpr float kGhostAlpha = 0.4f;
