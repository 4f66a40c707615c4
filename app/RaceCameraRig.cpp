/*
 * Builds the race's view from fixed numbers: projection, chase camera, exhaust placement and
 * light.
 */
#include "app/RaceCameraRig.h"

#include <glm/gtc/matrix_transform.hpp>

#include "measures/ViewDistances.h"
#include "render/BoostParticle.h"
#include "render/Camera.h"
#include "render/Light.h"

namespace Game {

glm::mat4 raceProjection(float aspect) { return glm::perspective(55.0f, aspect, 0.1f, kFarPlane); }

std::unique_ptr<Camera> chaseCamera(float aspect) {
  auto camera = std::make_unique<Camera>(raceProjection(aspect));
  camera->rotate(180.0f, {0, 0, 1});
  camera->rotate(180.0f, {0, 1, 0});
  // The half turns about z and y together make one about x, which takes the offset (0, -4, 10) to
  // (0, 4, -10): above and behind a ship facing +z.
  camera->rotationPart = camera->rotationPart * glm::translate(glm::mat4(1.0f), {0, -4, 10});
  // rotationPart was changed directly, so worldMatrix has to be rebuilt.
  camera->worldMatrix = camera->translationPart * camera->rotationPart;
  return camera;
}

void placeBehind(BoostParticle& particles, const Camera& camera) {
  const glm::mat4& m = camera.worldMatrix;
  // The difference of two transformed points drops the camera's position and leaves a direction.
  const glm::vec3 forward =
      glm::normalize(glm::vec3(m * glm::vec4(0, 0, -1, 1)) - glm::vec3(m * glm::vec4(0, 0, 0, 1)));
  // Starting afresh keeps calls from adding up frame after frame.
  particles.modelMatrix = glm::mat4(1.0f);
  particles.translate(-6.5f * forward);
  particles.rotate(270.0f, {1, 0, 0});
  particles.scale(glm::vec3(0.12f));
}

std::unique_ptr<Light> makeRaceLight(int windowWidth, int windowHeight) {
  auto light = std::make_unique<Light>(glm::vec3(1.0f), glm::vec3(1.0f), glm::vec3(0.1f), glm::vec3(0.3f));
  const float width = static_cast<float>(windowWidth);
  const float height = static_cast<float>(windowHeight);
  // For 1280 x 720: -160 to 160 across, -90 to 90 up, and the width's -160 to 160 again in depth.
  light->setProjectionMatrix(
      glm::ortho(-width / 8.0f, width / 8.0f, -height / 8.0f, height / 8.0f, -width / 8.0f, width / 8.0f));
  return light;
}

}  // namespace Game
