#include "render/RenderPass.h"

#include <cmath>

#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshSceneObject.h"
#include "render/RaceRenderer.h"
#include "render/RenderSettings.h"

namespace {

// Maps clip coordinates in [-1, 1] to shadow-map coordinates in [0, 1].
const glm::mat4 kShadowBias(0.5f, 0.0f, 0.0f, 0.0f,  //
                            0.0f, 0.5f, 0.0f, 0.0f,  //
                            0.0f, 0.0f, 0.5f, 0.0f,  //
                            0.5f, 0.5f, 0.5f, 1.0f);

}  // namespace

RenderPass describePass(PassKind kind, Camera& camera, Light* light, int shadowMapUnit, float frameTime) {
  RenderPass pass;
  pass.kind = kind;
  pass.camera = &camera;
  const glm::mat4 projection = camera.getProjectionMatrix();
  const glm::mat4 view = camera.getViewMatrix();
  pass.cameraViewProjection = projection * view;
  pass.cameraPosition = camera.getPosition();

  pass.light = light;
  pass.shadowMapUnit = shadowMapUnit;
  if (light != nullptr) {
    pass.lightViewProjection = light->getProjectionMatrix() * light->viewMatrixFrom(&camera);
    pass.shadowMapProjection = kShadowBias * pass.lightViewProjection;
    pass.lightDirection = light->getDirection();
  }
  pass.shadows = light != nullptr;
  pass.frameTime = frameTime;
  if (kind == PassKind::Screen || kind == PassKind::SceneTexture)
    pass.frustum.emplace(projection, view, kCullingDepth);
  return pass;
}

RenderPass describeCurrentPass() {
  if (activeCamera == nullptr) return RenderPass{};
  if (!raceRenderingActive)
    return describePass(PassKind::Plain, *activeCamera, nullptr, shadowMapUnits[0], 0.0f);
  RenderPass pass = describePass(PassKind::Screen, *activeCamera, nullptr, shadowMapUnits[0], 0.0f);
  pass.culling = RenderSettings::cullingEnabled;
  // Mixes in what the race renderer blurred last.
  const RaceRenderer* renderer = raceRenderer();
  if (renderer != nullptr && renderer->hasMotionBlur()) {
    pass.motionBlur = true;
    pass.blurredSceneTexture = renderer->blurredSceneTexture();
    pass.blurredSceneUnit = renderer->blurredSceneUnit();
    pass.screenSize =
        glm::vec2(static_cast<float>(renderer->width()), static_cast<float>(renderer->height()));
  }
  return pass;
}

glm::vec4 planeWithinDistance(Camera& camera, float distance) {
  const glm::mat4 projection = camera.getProjectionMatrix();
  const glm::mat4 view = camera.getViewMatrix();
  // Tangents of the half angles of the view volume; a point at view depth d lies at most
  // d * sqrt(1 + tx^2 + ty^2) from the camera.
  const float tx = projection[0][0] != 0.0f ? 1.0f / projection[0][0] : 0.0f;
  const float ty = projection[1][1] != 0.0f ? 1.0f / projection[1][1] : 0.0f;
  const float depth = distance / std::sqrt(1.0f + tx * tx + ty * ty);
  // View depth of a world point p is -(view * p).z.
  const glm::vec4 viewDepth(-view[0][2], -view[1][2], -view[2][2], -view[3][2]);
  return glm::vec4(0.0f, 0.0f, 0.0f, depth) - viewDepth;
}
