#include "render/SceneTarget.h"

#include <algorithm>
#include <cmath>

#include "render/Light.h"
#include "render/MeshSceneObject.h"
#include "render/RenderPass.h"
#include "render/SceneObject.h"
#include "render/Shader.h"
#include "render/Texture.h"

GLuint sceneFramebuffer = 0;
GLuint sceneColorTexture = 0;
GLuint sceneDepthTexture = 0;
int sceneDepthUnit = 0;
GLuint sceneMotionTexture = 0;
int sceneMotionUnit = 0;
GLuint blurredSceneFramebuffer = 0;
GLuint blurredSceneTexture = 0;
int blurredSceneUnit = 0;
int sceneTextureWidth = kSceneTextureSize;
int sceneTextureHeight = kSceneTextureSize;

namespace {

// The blur pass's program (from the shader cache) and the empty vertex array its one
// triangle is drawn with (the vertex stage makes the corners from their index).
Shader* blurProgram = nullptr;
GLuint blurVertexArray = 0;

// A colour texture of the scene target's size on `unit`, sampled without mipmaps.
GLuint makeTargetTexture(int unit, GLint internalFormat, GLenum format, GLenum filter) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, sceneTextureWidth, sceneTextureHeight, 0, format,
               GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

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
  sceneColorTexture = makeTargetTexture(sceneTextureUnit, GL_RGBA, GL_RGBA, GL_LINEAR);
  // Minified reads stay sharp; the blur reads between texels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColorTexture, 0);

  sceneMotionUnit = reserveTextureUnit();
  sceneMotionTexture = makeTargetTexture(sceneMotionUnit, GL_RG16F, GL_RG, GL_NEAREST);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, sceneMotionTexture, 0);
  const GLenum sceneBuffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  glDrawBuffers(2, sceneBuffers);

  blurredSceneUnit = reserveTextureUnit();
  blurredSceneTexture = makeTargetTexture(blurredSceneUnit, GL_RGBA, GL_RGBA, GL_LINEAR);
  glGenFramebuffers(1, &blurredSceneFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, blurredSceneFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blurredSceneTexture, 0);
  // Nothing moved yet: the first screen pass before any blur pass mixes in nothing.
  const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  glClearBufferfv(GL_COLOR, 0, none);

  // The units are fixed from here on, so the samplers are set once.
  blurProgram = getShader("Shader/fullScreenTriangle.vert", "Shader/sceneBlur.frag");
  glUseProgram(blurProgram->program);
  glUniform1i(glGetUniformLocation(blurProgram->program, "sceneTexture"), sceneTextureUnit);
  glUniform1i(glGetUniformLocation(blurProgram->program, "motionTexture"), sceneMotionUnit);
  glUseProgram(0);
  if (blurVertexArray == 0) glGenVertexArrays(1, &blurVertexArray);

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void releaseSceneTarget() {
  for (GLuint* texture : {&sceneColorTexture, &sceneDepthTexture, &sceneMotionTexture, &blurredSceneTexture}) {
    if (*texture != 0) glDeleteTextures(1, texture);
    *texture = 0;
  }
  for (GLuint* framebuffer : {&sceneFramebuffer, &blurredSceneFramebuffer}) {
    if (*framebuffer != 0) glDeleteFramebuffers(1, framebuffer);
    *framebuffer = 0;
  }
  if (blurVertexArray != 0) glDeleteVertexArrays(1, &blurVertexArray);
  blurVertexArray = 0;
  blurProgram = nullptr;  // owned by the shader cache
}

void bindSceneTexture() {
  glActiveTexture(GL_TEXTURE0 + sceneTextureUnit);
  glBindTexture(GL_TEXTURE_2D, sceneColorTexture);
}

void bindBlurredSceneTexture() {
  glActiveTexture(GL_TEXTURE0 + blurredSceneUnit);
  glBindTexture(GL_TEXTURE_2D, blurredSceneTexture);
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
  const GLfloat still[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  glClearBufferfv(GL_COLOR, 1, still);
  beginRenderPass(PassKind::SceneTexture);
  drawObjectsAndSky(sky, objects);
  endRenderPass();
  renderBlurPass();
}

void renderBlurPass() {
  if (blurProgram == nullptr) return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blurredSceneFramebuffer);
  glViewport(0, 0, sceneTextureWidth, sceneTextureHeight);
  const bool depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);

  glUseProgram(blurProgram->program);
  bindSceneTexture();
  glActiveTexture(GL_TEXTURE0 + sceneMotionUnit);
  glBindTexture(GL_TEXTURE_2D, sceneMotionTexture);
  glBindVertexArray(blurVertexArray);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);

  if (depthTest) glEnable(GL_DEPTH_TEST);
  if (blending) glEnable(GL_BLEND);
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
