#include "render/BoostParticle.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "render/Camera.h"
#include "render/MeshSceneObject.h"
#include "render/Shader.h"
#include "render/Texture.h"

namespace {

const char* const kUpdateShader = "Shader/particle/boost/boostParticleUpdate.vert";
const char* const kRenderVertex = "Shader/particle/boost/boostParticleRender.vert";
const char* const kRenderGeometry = "Shader/particle/boost/boostParticleRender.geo";
const char* const kRenderFragment = "Shader/particle/boost/boostParticleRender.frag";
const char* const kSprite = "Textures/smog1.png";
const char* const kCompositeVertex = "Shader/fullScreenTriangle.vert";
const char* const kCompositeFragment = "Shader/particle/boost/boostParticleComposite.frag";

// One vertex array over three fresh buffers holding `data`; attributes 0, 1, 2 tightly packed.
void createBufferSet(const std::vector<float> (&data)[3], GLuint& vertexArray, GLuint (&buffers)[3]) {
  static const GLint kComponents[3] = {3, 3, 1};
  glGenVertexArrays(1, &vertexArray);
  glBindVertexArray(vertexArray);
  glGenBuffers(3, buffers);
  for (GLuint attribute = 0; attribute < 3; ++attribute) {
    glBindBuffer(GL_ARRAY_BUFFER, buffers[attribute]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[attribute].size() * sizeof(float)),
                 data[attribute].data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(attribute);
    glVertexAttribPointer(attribute, kComponents[attribute], GL_FLOAT, GL_FALSE, 0, nullptr);
  }
}

}  // namespace

BoostParticle::BoostParticle() : SceneObject(glm::mat4(1.0f)) {
  // Six values in [0, 1] per particle from the shared rand() sequence; the seventh is drawn
  // and dropped. Positions are a1, a2, a3 laid end to end, directions a4, a5, a6.
  const size_t n = kParticleCount;
  std::vector<float> a[6];
  for (auto& values : a) values.resize(n);
  for (size_t i = 0; i < n; ++i) {
    for (auto& values : a) values[i] = static_cast<float>(std::rand()) / 32767.0f;
    std::rand();
  }
  std::vector<float> data[3];
  for (int k = 0; k < 3; ++k) data[0].insert(data[0].end(), a[k].begin(), a[k].end());
  for (int k = 3; k < 6; ++k) data[1].insert(data[1].end(), a[k].begin(), a[k].end());
  data[2].assign(n, -1.0f);

  createBufferSet(data, currentVertexArray, currentBuffers);
  createBufferSet(data, otherVertexArray, otherBuffers);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  renderShader = new Shader(kRenderVertex, kRenderFragment, kRenderGeometry);
  spriteTexture = new Texture(kSprite);

  updateProgram = glCreateProgram();
  compileShaderFile(kUpdateShader, GL_VERTEX_SHADER, updateShader);
  glAttachShader(updateProgram, updateShader);
  const char* varyings[] = {"newPosition", "newDirection", "newLifetime"};
  glTransformFeedbackVaryings(updateProgram, 3, varyings, GL_SEPARATE_ATTRIBS);
  glLinkProgram(updateProgram);
  // A broken update program would leave the exhaust silently empty; it is as fatal as any
  // other shader failure.
  checkProgramLinked(updateProgram);

  updateUniforms_.deltaTime = glGetUniformLocation(updateProgram, "deltaTime");
  updateUniforms_.velocity = glGetUniformLocation(updateProgram, "velocity");
  const GLuint render = renderShader->program;
  renderUniforms_.tex = glGetUniformLocation(render, "tex");
  renderUniforms_.model = glGetUniformLocation(render, "model");
  renderUniforms_.cameraPos = glGetUniformLocation(render, "cameraPos");
  renderUniforms_.viewProj = glGetUniformLocation(render, "view_proj");
  renderUniforms_.boost = glGetUniformLocation(render, "boost");
  renderUniforms_.size = glGetUniformLocation(render, "size");
  renderUniforms_.shown = glGetUniformLocation(render, "shown");
}

BoostParticle::~BoostParticle() {
  // A program still in use would only be flagged for deletion.
  GLint inUse = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
  if (static_cast<GLuint>(inUse) == renderShader->program || static_cast<GLuint>(inUse) == updateProgram ||
      (compositeShader != nullptr && static_cast<GLuint>(inUse) == compositeShader->program))
    glUseProgram(0);
  delete renderShader;
  delete compositeShader;
  if (offscreenTexture != 0) glDeleteTextures(1, &offscreenTexture);
  if (offscreenFramebuffer != 0) glDeleteFramebuffers(1, &offscreenFramebuffer);
  if (compositeVertexArray != 0) glDeleteVertexArrays(1, &compositeVertexArray);
  delete spriteTexture;
  if (updateProgram != 0) glDeleteProgram(updateProgram);
  if (updateShader != 0) glDeleteShader(updateShader);
  const GLuint vertexArrays[2] = {currentVertexArray, otherVertexArray};
  glDeleteVertexArrays(2, vertexArrays);
  glDeleteBuffers(3, currentBuffers);
  glDeleteBuffers(3, otherBuffers);
}

void BoostParticle::draw() {
  // Step: read the current set, write the other one.
  glUseProgram(updateProgram);
  glEnable(GL_RASTERIZER_DISCARD);
  glBindVertexArray(currentVertexArray);
  glUniform1f(updateUniforms_.deltaTime, 2.0f * lastFrameTime);
  glUniform1f(updateUniforms_.velocity, velocity);
  for (GLuint binding = 0; binding < 3; ++binding)
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, binding, otherBuffers[binding]);
  glBeginTransformFeedback(GL_POINTS);
  glDrawArrays(GL_POINTS, 0, kParticleCount);
  glEndTransformFeedback();
  for (GLuint binding = 0; binding < 3; ++binding)
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, binding, 0);
  glDisable(GL_RASTERIZER_DISCARD);

  // Draw the state the step read: the thin idle trail (and anything while blending is off, when
  // the sprites keep their shape by discarding, or in a small picture, where the plume costs
  // little and half its resolution would show) straight onto the picture, the boost plume
  // through the off-screen target.
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (boost == 0 || glIsEnabled(GL_BLEND) != GL_TRUE || viewport[2] < kOffscreenMinWidth) {
    drawSprites();
  } else {
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    prepareOffscreen(viewport[2], viewport[3]);

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, offscreenFramebuffer);
    glViewport(0, 0, offscreenWidth, offscreenHeight);
    const GLfloat clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glClearBufferfv(GL_COLOR, 0, clear);
    // Colour over colour as on the picture; coverage adds up the same way, so the target
    // holds premultiplied colour and how much of the picture it hides.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawSprites();

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(compositeShader->program);
    glActiveTexture(GL_TEXTURE0 + spriteTexture->unit);
    glBindTexture(GL_TEXTURE_2D, offscreenTexture);
    glBindVertexArray(compositeVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D, spriteTexture->id);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Leave the sprites' program current, as a draw without the off-screen target does.
    glUseProgram(renderShader->program);
  }
  glBindVertexArray(0);

  std::swap(currentVertexArray, otherVertexArray);
  std::swap(currentBuffers, otherBuffers);
}

void BoostParticle::drawSprites() {
  glUseProgram(renderShader->program);
  glActiveTexture(GL_TEXTURE0 + spriteTexture->unit);
  glBindTexture(GL_TEXTURE_2D, spriteTexture->id);
  glUniform1i(renderUniforms_.tex, spriteTexture->unit);
  glUniformMatrix4fv(renderUniforms_.model, 1, GL_FALSE, glm::value_ptr(modelMatrix));
  const glm::vec3 cameraPosition = glm::vec3(activeCamera->worldMatrix * glm::vec4(0, 0, 0, 1));
  glUniform3fv(renderUniforms_.cameraPos, 1, glm::value_ptr(cameraPosition));
  const glm::mat4 viewProjection = activeCamera->getProjectionMatrix() * activeCamera->getViewMatrix();
  glUniformMatrix4fv(renderUniforms_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform1i(renderUniforms_.boost, boost);
  glUniform1f(renderUniforms_.size, size);
  const int shown = boost == 0 ? kIdleSprites : kBoostSprites;
  glUniform1i(renderUniforms_.shown, shown);
  glDrawArrays(GL_POINTS, 0, shown);
}

void BoostParticle::prepareOffscreen(int width, int height) {
  const int w = std::max(1, (width + 1) / 2), h = std::max(1, (height + 1) / 2);
  if (compositeShader == nullptr) {
    compositeShader = new Shader(kCompositeVertex, kCompositeFragment);
    // The off-screen texture is read on the sprite texture's unit, which stays the same.
    glUseProgram(compositeShader->program);
    glUniform1i(glGetUniformLocation(compositeShader->program, "exhaust"), spriteTexture->unit);
    glGenVertexArrays(1, &compositeVertexArray);
    glGenFramebuffers(1, &offscreenFramebuffer);
  }
  if (offscreenTexture != 0 && w == offscreenWidth && h == offscreenHeight) return;
  if (offscreenTexture != 0) glDeleteTextures(1, &offscreenTexture);
  offscreenWidth = w;
  offscreenHeight = h;
  // Half floats: the plume's bright core keeps its level through the premultiplied colour.
  glGenTextures(1, &offscreenTexture);
  glActiveTexture(GL_TEXTURE0 + spriteTexture->unit);
  glBindTexture(GL_TEXTURE_2D, offscreenTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, spriteTexture->id);
  GLint framebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, offscreenFramebuffer);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, offscreenTexture, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}
