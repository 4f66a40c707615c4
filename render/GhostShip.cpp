#include "render/GhostShip.h"

#include "render/MeshSceneObject.h"
#include "render/RenderPass.h"

GhostShip::GhostShip() : tavo::Scene::SceneObject(glm::mat4(1.0f)) {
  // The ship's own model and program: a pale blue at kGhostAlpha, so it reads as "not you".
  drawable =
      new tavo::Scene::ColoredMeshSceneObject("Geometry/ship4.obj", glm::mat4(1.0f), "Shader/vbo_vao.vert",
                                              "Shader/colorShader.frag", 0.55f, 0.8f, 1.0f, kGhostAlpha);
}

GhostShip::~GhostShip() { delete drawable; }

void GhostShip::draw(const RenderPass& pass) {
  if (pass.kind == PassKind::Shadow) return;
  drawable->modelMatrix = modelMatrix;
  drawable->draw(pass);
}
