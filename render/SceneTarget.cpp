#include "render/SceneTarget.h"

#include "render/Light.h"
#include "render/MeshSceneObject.h"
#include "render/RenderPass.h"
#include "render/SceneObject.h"
#include "render/Texture.h"

GLuint sceneFramebuffer = 0;
GLuint sceneColorTexture = 0;
GLuint sceneDepthTexture = 0;
int sceneDepthUnit = 0;

namespace {

// The sky first with the depth test off, so everything else covers it, then the objects.
void drawSkyThenObjects(tavo::Scene::SceneObject* sky,
                        std::initializer_list<tavo::Scene::SceneObject*> objects) {
  if (sky != nullptr) {
    glDisable(GL_DEPTH_TEST);
    sky->draw();
    glEnable(GL_DEPTH_TEST);
  }
  drawObjects(objects);
}

}  // namespace

void createSceneTarget() {
  sceneDepthUnit = reserveTextureUnit();
  glGenFramebuffers(1, &sceneFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);

  glGenTextures(1, &sceneDepthTexture);
  glActiveTexture(GL_TEXTURE0 + sceneDepthUnit);
  glBindTexture(GL_TEXTURE_2D, sceneDepthTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSceneTextureSize, kSceneTextureSize, 0,
               GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepthTexture, 0);

  sceneTextureUnit = reserveTextureUnit();
  glGenTextures(1, &sceneColorTexture);
  glActiveTexture(GL_TEXTURE0 + sceneTextureUnit);
  glBindTexture(GL_TEXTURE_2D, sceneColorTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSceneTextureSize, kSceneTextureSize, 0, GL_RGBA,
               GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColorTexture, 0);

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void releaseSceneTarget() {
  if (sceneColorTexture != 0) glDeleteTextures(1, &sceneColorTexture);
  if (sceneDepthTexture != 0) glDeleteTextures(1, &sceneDepthTexture);
  if (sceneFramebuffer != 0) glDeleteFramebuffers(1, &sceneFramebuffer);
  sceneColorTexture = 0;
  sceneDepthTexture = 0;
  sceneFramebuffer = 0;
}

void bindSceneTexture() {
  glActiveTexture(GL_TEXTURE0 + sceneTextureUnit);
  glBindTexture(GL_TEXTURE_2D, sceneColorTexture);
}

void drawObjects(std::initializer_list<tavo::Scene::SceneObject*> objects) {
  for (tavo::Scene::SceneObject* object : objects)
    if (object != nullptr) object->draw();
}

void renderScenePass(tavo::Scene::SceneObject* sky,
                     std::initializer_list<tavo::Scene::SceneObject*> objects) {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFramebuffer);
  glViewport(0, 0, kSceneTextureSize, kSceneTextureSize);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  beginRenderPass(PassKind::SceneTexture);
  drawSkyThenObjects(sky, objects);
  endRenderPass();
}

void renderScreenPass(tavo::Scene::SceneObject* sky,
                      std::initializer_list<tavo::Scene::SceneObject*> objects) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, viewportWidth, viewportHeight);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  beginRenderPass(PassKind::Screen);
  drawSkyThenObjects(sky, objects);
  endRenderPass();
}
