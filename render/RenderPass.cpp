#include "render/RenderPass.h"

#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshSceneObject.h"

const RenderPass* activeRenderPass = nullptr;

namespace {

// Maps clip coordinates in [-1, 1] to shadow-map coordinates in [0, 1].
const glm::mat4 kShadowBias(0.5f, 0.0f, 0.0f, 0.0f,  //
                            0.0f, 0.5f, 0.0f, 0.0f,  //
                            0.0f, 0.0f, 0.5f, 0.0f,  //
                            0.5f, 0.5f, 0.5f, 1.0f);

PassKind kindFromGlobals() {
  if (shadowPassActive) return PassKind::Shadow;
  if (!raceRenderingActive) return PassKind::Plain;
  return sceneTexturePass ? PassKind::SceneTexture : PassKind::Screen;
}

RenderPass describe(PassKind kind) {
  RenderPass pass;
  pass.kind = kind;
  pass.camera = activeCamera;
  const glm::mat4 projection = activeCamera->getProjectionMatrix();
  const glm::mat4 view = activeCamera->getViewMatrix();
  pass.cameraViewProjection = projection * view;
  pass.cameraPosition = activeCamera->getPosition();

  pass.light = lights[currentLightIndex];
  pass.shadowMapUnit = shadowMapUnits[currentLightIndex];
  if (pass.light != nullptr) {
    pass.lightViewProjection = pass.light->getProjectionMatrix() * pass.light->getViewMatrix();
    pass.shadowMapProjection = kShadowBias * pass.lightViewProjection;
    Light* first = lights[0] != nullptr ? lights[0] : pass.light;
    pass.lightDirection = first->getDirection();
  }

  pass.frameTime = lastFrameTime;
  if (kind == PassKind::Screen) pass.frustum.emplace(projection, view, kCullingDepth);
  return pass;
}

// The record behind activeRenderPass while a pass runs.
RenderPass currentPass;

}  // namespace

RenderPass describeCurrentPass() { return describe(kindFromGlobals()); }

PassKind currentPassKind() {
  return activeRenderPass != nullptr ? activeRenderPass->kind : kindFromGlobals();
}

void beginRenderPass(PassKind kind) {
  shadowPassActive = kind == PassKind::Shadow;
  if (kind == PassKind::SceneTexture) sceneTexturePass = true;
  if (kind == PassKind::Screen) sceneTexturePass = false;
  currentPass = describe(kind);
  activeRenderPass = &currentPass;
}

void setSkyOrder(SkyOrder order) { currentPass.skyOrder = order; }

void endRenderPass() {
  currentPass.skyOrder = SkyOrder::All;
  activeRenderPass = nullptr;
  shadowPassActive = false;
}
