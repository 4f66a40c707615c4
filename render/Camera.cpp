/*
 * Moves and turns a camera by multiplying each change onto its own part, then rebuilding the world
 * matrix from both.
 */
#include "render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "base/Units.h"

Camera* activeCamera = nullptr;

Camera::Camera(const glm::mat4& projection)
    : worldMatrix(1.0f), rotationPart(1.0f), translationPart(1.0f), projectionMatrix(projection) {}

Camera::~Camera() = default;

void Camera::translate(glm::vec3 offset) {
  // Offsets add up whatever the rotation: (1,0,0) then (0,2,0) gives (1,2,0).
  translationPart = translationPart * glm::translate(glm::mat4(1.0f), offset);
  worldMatrix = translationPart * rotationPart;
}

void Camera::rotate(float angleDegrees, glm::vec3 axis) {
  // Multiplying on the right keeps the axis the camera's own: after 90 degrees about y, x points
  // along world -z.
  rotationPart = rotationPart * glm::rotate(glm::mat4(1.0f), angleDegrees * kDegreesToRadians, axis);
  worldMatrix = translationPart * rotationPart;
}

void Camera::resetRotation() { rotationPart = glm::mat4(1.0f); }

void Camera::resetTranslation() { translationPart = glm::mat4(1.0f); }

glm::mat4 Camera::getViewMatrix() { return glm::inverse(worldMatrix); }

glm::mat4 Camera::getProjectionMatrix() { return projectionMatrix; }

glm::vec3 Camera::getPosition() const { return glm::vec3(worldMatrix * glm::vec4(0, 0, 0, 1)); }
