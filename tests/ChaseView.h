#pragma once
// The race's view of a ship standing at the origin, for the exhaust tests: the chase camera 4
// above and 10 behind, looking along the ship's +z with the race's projection, and the particle
// system placed behind the ship as the vehicle places it every frame.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <memory>

#include "render/BoostParticle.h"
#include "render/Camera.h"

namespace chaseview {

inline std::unique_ptr<Camera> chaseCamera(float aspect) {
  auto camera = std::make_unique<Camera>(glm::perspective(55.0f, aspect, 0.1f, 500.0f));
  camera->rotate(180.0f, {0, 0, 1});
  camera->rotate(180.0f, {0, 1, 0});
  camera->rotationPart = camera->rotationPart * glm::translate(glm::mat4(1.0f), {0, -4, 10});
  camera->worldMatrix = camera->translationPart * camera->rotationPart;
  return camera;
}

inline void placeBehind(BoostParticle& particles, const Camera& camera) {
  const glm::mat4& m = camera.worldMatrix;
  const glm::vec3 forward =
      glm::normalize(glm::vec3(m * glm::vec4(0, 0, -1, 1)) - glm::vec3(m * glm::vec4(0, 0, 0, 1)));
  particles.modelMatrix = glm::mat4(1.0f);
  particles.translate(-6.5f * forward);
  particles.rotate(270.0f, {1, 0, 0});
  particles.scale(glm::vec3(0.12f));
}

}  // namespace chaseview
