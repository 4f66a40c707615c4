#include "app/RaceCameraRig.h"

#include <glm/gtc/matrix_transform.hpp>

#include "render/Light.h"
#include "render/ViewDistances.h"

namespace Game {

glm::mat4 raceProjection(int width, int height) {
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 16.0f / 9.0f;
  return glm::perspective(55.0f, aspect, 0.1f, kFarPlane);
}

std::unique_ptr<Light> makeRaceLight(int windowWidth, int windowHeight) {
  auto light = std::make_unique<Light>(glm::vec3(1.0f), glm::vec3(1.0f), glm::vec3(0.1f), glm::vec3(0.3f));
  const float width = static_cast<float>(windowWidth);
  const float height = static_cast<float>(windowHeight);
  light->setProjectionMatrix(
      glm::ortho(-width / 8.0f, width / 8.0f, -height / 8.0f, height / 8.0f, -width / 8.0f, width / 8.0f));
  return light;
}

}  // namespace Game
