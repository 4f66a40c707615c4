#pragma once
// The race's directional light. Its orientation is fixed at construction; every time its view
// matrix is taken it re-centres on the point 100 units in front of the active camera, so the
// shadow-map volume travels with the player.
#include <glm/glm.hpp>

#include "render/SceneObject.h"

class Camera;

class Light : public tavo::Scene::SceneObject {
 public:
  // Stores the four vectors (read by no draw) and sets the fixed orientation, starting at
  // (0, 70, 0).
  Light(glm::vec3 firstParameter, glm::vec3 secondParameter, glm::vec3 thirdParameter,
        glm::vec3 fourthParameter);
  ~Light() override;

  virtual glm::vec3 getFirstParameter();
  virtual glm::vec3 getSecondParameter();
  virtual glm::vec3 getThirdParameter();
  virtual glm::vec3 getFourthParameter();
  // Kept for the interface; they change nothing.
  virtual void setFirstParameter(glm::vec3 value);
  virtual void setSecondParameter(glm::vec3 value);
  virtual void setThirdParameter(glm::vec3 value);
  virtual void setFourthParameter(glm::vec3 value);
  // Re-centres on activeCamera, then returns the inverse of modelMatrix.
  virtual glm::mat4 getViewMatrix();
  // Re-centres on `camera` (not at all when null), then returns the inverse of modelMatrix.
  glm::mat4 viewMatrixFrom(const Camera* camera);
  virtual glm::mat4 getProjectionMatrix();
  virtual void setProjectionMatrix(const glm::mat4& projection);
  // The light's local +z axis in world space, unit length; it points away from where the
  // light looks. Does not re-centre.
  virtual glm::vec3 getDirection();

  glm::vec3 firstParameter;
  glm::vec3 secondParameter;
  glm::vec3 thirdParameter;
  glm::vec3 fourthParameter;
  // Orthographic projection of the shadow pass; identity until set.
  glm::mat4 projectionMatrix;
};
