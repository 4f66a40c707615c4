/*
 * Keeps the light's pose in the inherited modelMatrix. The constructor turns it once, and a
 * view-matrix request moves it to the active camera's surroundings before inverting it. That move
 * persists, so position and direction reads see the pose left by the latest view request.
 */
#include "render/Light.h"

#include "render/Camera.h"

Light::Light(glm::vec3 firstParameter, glm::vec3 secondParameter, glm::vec3 thirdParameter,
             glm::vec3 fourthParameter)
    : SceneObject(glm::mat4(1.0f)),
      firstParameter(firstParameter),
      secondParameter(secondParameter),
      thirdParameter(thirdParameter),
      fourthParameter(fourthParameter),
      projectionMatrix(1.0f) {
  // Rotations about different axes do not commute: swapping these calls would give another
  // orientation.
  rotate(180.0f, glm::vec3(0, 1, 0));
  translate(glm::vec3(0, 70, 0));
  rotate(30.0f, glm::vec3(0, 0, 1));
  rotate(-65.0f, glm::vec3(1, 0, 0));
}

Light::~Light() = default;

glm::vec3 Light::getFirstParameter() { return firstParameter; }
glm::vec3 Light::getSecondParameter() { return secondParameter; }
glm::vec3 Light::getThirdParameter() { return thirdParameter; }
glm::vec3 Light::getFourthParameter() { return fourthParameter; }
void Light::setFirstParameter(glm::vec3) {}
void Light::setSecondParameter(glm::vec3) {}
void Light::setThirdParameter(glm::vec3) {}
void Light::setFourthParameter(glm::vec3) {}

glm::mat4 Light::getViewMatrix() { return viewMatrixFrom(activeCamera); }

glm::mat4 Light::viewMatrixFrom(const Camera* camera) {
  if (camera != nullptr) {
    const glm::mat4& world = camera->worldMatrix;
    // From here `camera` names the eye point and hides the pointer, so `world` has to be taken
    // first.
    const glm::vec3 camera = glm::vec3(world * glm::vec4(0, 0, 0, 1));
    const glm::vec3 forward = glm::vec3(world * glm::vec4(0, 0, -1, 1)) - camera;
    // Dividing by the length keeps the distance at 100 even under a scaled camera matrix: a
    // forward of (0, 0, -2) from the origin gives (0, 0, -100).
    const glm::vec3 target = camera + 100.0f * forward / glm::length(forward);
    translate(target - getPosition());
  }
  return glm::inverse(modelMatrix);
}

glm::mat4 Light::getProjectionMatrix() { return projectionMatrix; }

void Light::setProjectionMatrix(const glm::mat4& projection) { projectionMatrix = projection; }

glm::vec3 Light::getDirection() {
  const glm::vec3 p = glm::vec3(modelMatrix * glm::vec4(0, 0, 1, 1));
  return glm::normalize(p - getPosition());
}
