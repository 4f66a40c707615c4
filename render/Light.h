#pragma once
// The race's directional light. Its orientation is fixed at construction; every time its view
// matrix is taken it re-centres on the point 100 units in front of the active camera, so the
// shadow-map volume travels with the player.
#include <GL/glew.h>

#include <glm/glm.hpp>
#include <initializer_list>

#include "render/SceneObject.h"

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

// The shadow map: one depth texture that compares (sampled as a shadow sampler), kept bound on
// shadowMapUnits[0] for the whole run. Created by setupRenderTargets; 0 before.
extern GLuint shadowFramebuffer;
extern GLuint shadowMapTexture;
// Edge length of the square shadow map, in texels. With the race's light projection a texel
// covers 0.31 (1280 wide) to 0.47 (1920 wide) world units. Twice the size draws the hull's
// shadow on the wings with a cleaner edge but makes the shadow pass about three times dearer.
constexpr int kShadowMapSize = 1024;

// The window viewport that the render passes restore after drawing off-screen. Taken from the
// viewport current at setupRenderTargets; the race sets it to its window size.
extern int viewportWidth;
extern int viewportHeight;

// The one-time render set-up, after the window and context exist: the scene target first, then
// the shadow map, each on texture units reserved for it; then blending (source alpha, one minus
// source alpha) is switched on. Calling it again replaces both targets.
void setupRenderTargets();
// Deletes both render targets; their reserved units stay reserved.
void releaseRenderTargets();

// The shadow pass: the depth of the given objects (null entries skipped) as seen from
// lights[0], into the shadow map, with a polygon offset against self-shadowing. Afterwards
// framebuffer 0 is bound with its depth cleared, polygon offset is off and the viewport is
// viewportWidth x viewportHeight again.
void renderShadowMap(std::initializer_list<tavo::Scene::SceneObject*> objects);
