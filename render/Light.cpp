#include "render/Light.h"

#include "render/Camera.h"
#include "render/MeshSceneObject.h"
#include "render/RenderPass.h"
#include "render/SceneTarget.h"
#include "render/Texture.h"

GLuint shadowFramebuffer = 0;
GLuint shadowMapTexture = 0;
int viewportWidth = 0;
int viewportHeight = 0;

Light::Light(glm::vec3 firstParameter, glm::vec3 secondParameter, glm::vec3 thirdParameter,
             glm::vec3 fourthParameter)
    : SceneObject(glm::mat4(1.0f)),
      firstParameter(firstParameter),
      secondParameter(secondParameter),
      thirdParameter(thirdParameter),
      fourthParameter(fourthParameter),
      projectionMatrix(1.0f) {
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

glm::mat4 Light::getViewMatrix() {
  if (activeCamera != nullptr) {
    const glm::mat4& world = activeCamera->worldMatrix;
    const glm::vec3 camera = glm::vec3(world * glm::vec4(0, 0, 0, 1));
    const glm::vec3 forward = glm::vec3(world * glm::vec4(0, 0, -1, 1)) - camera;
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

void releaseRenderTargets() {
  releaseSceneTarget();
  if (shadowMapTexture != 0) glDeleteTextures(1, &shadowMapTexture);
  if (shadowFramebuffer != 0) glDeleteFramebuffers(1, &shadowFramebuffer);
  shadowMapTexture = 0;
  shadowFramebuffer = 0;
}

void setupRenderTargets() {
  releaseRenderTargets();
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  viewportWidth = viewport[2];
  viewportHeight = viewport[3];

  shadowPassActive = false;
  currentLightIndex = 0;
  for (Light*& light : lights) light = nullptr;

  createSceneTarget();

  shadowMapUnits[0] = reserveTextureUnit();
  glGenFramebuffers(1, &shadowFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
  glGenTextures(1, &shadowMapTexture);
  glActiveTexture(GL_TEXTURE0 + shadowMapUnits[0]);
  glBindTexture(GL_TEXTURE_2D, shadowMapTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
               GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LESS);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMapTexture, 0);
  glDrawBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
}

void renderShadowMap(std::initializer_list<tavo::Scene::SceneObject*> objects) {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFramebuffer);
  currentLightIndex = 0;
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  // One slope's worth of offset covers the rounding of depths within a texel; the lookup itself
  // follows each surface's slope across its filter taps, so a larger offset would only lift the
  // shadows of low objects (the hovering ship's) off the ground.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 0.0f);

  beginRenderPass(PassKind::Shadow);
  drawObjects(objects);
  endRenderPass();

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glViewport(0, 0, viewportWidth, viewportHeight);
}
