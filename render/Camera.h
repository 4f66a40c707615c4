#pragma once
// A projection plus a placement kept as a translation part and a rotation part; the camera's
// world matrix is always translationPart x rotationPart, so the camera turns about its own
// position and translations go along the world axes. The view matrix is the inverse of the
// world matrix.
#include <glm/glm.hpp>

namespace tavo {
namespace Scene {
class SceneObject;
}
}  // namespace tavo

class Camera {
 public:
  explicit Camera(const glm::mat4& projection);
  virtual ~Camera();

  // Appends a translation along the world axes and recomputes worldMatrix.
  void translate(glm::vec3 offset);
  // Appends a rotation about the camera's already-rotated axes and recomputes worldMatrix.
  void rotate(float angleDegrees, glm::vec3 axis);
  // Reset a part to the identity; worldMatrix keeps its value until the next translate or
  // rotate (which may be by zero).
  void resetRotation();
  void resetTranslation();
  // The inverse of worldMatrix, computed on every call.
  glm::mat4 getViewMatrix();
  glm::mat4 getProjectionMatrix();
  // The camera's position in world space: the translation column of worldMatrix.
  glm::vec3 getPosition() const;

  glm::mat4 worldMatrix;
  glm::mat4 rotationPart;
  glm::mat4 translationPart;
  // Sky box of the current world, drawn first in a race frame; set by the race and replaced on
  // a world switch; not owned.
  tavo::Scene::SceneObject* skyBox = nullptr;
  glm::mat4 projectionMatrix;
};

// The camera of the screen being shown. Written by the title menu and each race (the vehicle
// moves it); read by plain draws outside a frame, the light's re-centring, the debug lines and
// the portal.
extern Camera* activeCamera;
