#include "render/SceneTarget.h"

#include <algorithm>
#include <cmath>

#include "render/Light.h"
#include "render/MeshSceneObject.h"
#include "render/RenderPass.h"
#include "render/SceneObject.h"
#include "render/Texture.h"

GLuint sceneFramebuffer = 0;
GLuint sceneColorTexture = 0;
GLuint sceneDepthTexture = 0;
int sceneDepthUnit = 0;
int sceneTextureWidth = kSceneTextureSize;
int sceneTextureHeight = kSceneTextureSize;

namespace {

// The objects opaque all over first, then the sky on the far plane, so that it is shaded only
// where they left the background free, then the objects that fade into the sky (or are
// translucent), blended over it. Drawing the sky first under everything costs a software
// rasteriser a sky pixel under every object pixel.
void drawObjectsAndSky(tavo::Scene::SceneObject* sky,
                       std::initializer_list<tavo::Scene::SceneObject*> objects) {
  if (sky == nullptr) {
    drawObjects(objects);
    return;
  }
  // Nothing drawn before the blended band shows what lies behind it, so blending (the race's
  // transparency switch) would only cost a read of every pixel.
  const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;
  glDisable(GL_BLEND);
  setSkyOrder(SkyOrder::BeforeSky);
  drawObjects(objects);

  setSkyOrder(SkyOrder::All);
  glDepthFunc(GL_LEQUAL);
  glDepthRange(1.0, 1.0);
  glDepthMask(GL_FALSE);
  sky->draw();
  glDepthMask(GL_TRUE);
  glDepthRange(0.0, 1.0);
  glDepthFunc(GL_LESS);

  if (blending) glEnable(GL_BLEND);
  setSkyOrder(SkyOrder::OverSky);
  drawObjects(objects);
  setSkyOrder(SkyOrder::All);
}

}  // namespace

glm::ivec2 sceneTextureSizeFor(int width, int height) {
  if (width <= 0 || height <= 0) return {kSceneTextureSize, kSceneTextureSize};
  const auto shortSide = [](int shorter, int longer) {
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(kSceneTextureSize) * shorter / longer)));
  };
  if (width >= height) return {kSceneTextureSize, shortSide(height, width)};
  return {shortSide(width, height), kSceneTextureSize};
}

void createSceneTarget() {
  const glm::ivec2 size = sceneTextureSizeFor(viewportWidth, viewportHeight);
  sceneTextureWidth = size.x;
  sceneTextureHeight = size.y;
  sceneDepthUnit = reserveTextureUnit();
  glGenFramebuffers(1, &sceneFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);

  glGenTextures(1, &sceneDepthTexture);
  glActiveTexture(GL_TEXTURE0 + sceneDepthUnit);
  glBindTexture(GL_TEXTURE_2D, sceneDepthTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, sceneTextureWidth, sceneTextureHeight, 0,
               GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepthTexture, 0);

  sceneTextureUnit = reserveTextureUnit();
  glGenTextures(1, &sceneColorTexture);
  glActiveTexture(GL_TEXTURE0 + sceneTextureUnit);
  glBindTexture(GL_TEXTURE_2D, sceneColorTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sceneTextureWidth, sceneTextureHeight, 0, GL_RGBA,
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
  glViewport(0, 0, sceneTextureWidth, sceneTextureHeight);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  beginRenderPass(PassKind::SceneTexture);
  drawObjectsAndSky(sky, objects);
  endRenderPass();
}

void renderScreenPass(tavo::Scene::SceneObject* sky,
                      std::initializer_list<tavo::Scene::SceneObject*> objects) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, viewportWidth, viewportHeight);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  beginRenderPass(PassKind::Screen);
  drawObjectsAndSky(sky, objects);
  endRenderPass();
}
