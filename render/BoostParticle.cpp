#include "render/BoostParticle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <glm/gtc/type_ptr.hpp>
#include <utility>
#include <vector>

#include "render/Camera.h"
#include "render/MeshSceneObject.h"
#include "render/RenderPass.h"
#include "render/Shader.h"
#include "render/Texture.h"

namespace {

const char* const kUpdateShader = "Shader/particle/boost/boostParticleUpdate.vert";
const char* const kRenderVertex = "Shader/particle/boost/boostParticleRender.vert";
const char* const kRenderFragment = "Shader/particle/boost/boostParticleRender.frag";
const char* const kSprite = "Textures/smog1.png";
const char* const kCompositeVertex = "Shader/fullScreenTriangle.vert";
const char* const kCompositeFragment = "Shader/particle/boost/boostParticleComposite.frag";
// Above any sprite's apparent size.
const float kAnySize = 1.0e30f;

// One vertex array over three fresh buffers holding `data`; attributes 0, 1, 2 tightly packed.
void createBufferSet(const std::vector<float> (&data)[3], GlVertexArray& vertexArray,
                     GlBuffer (&buffers)[3]) {
  static const GLint kComponents[3] = {3, 3, 1};
  vertexArray = GlVertexArray::create();
  glBindVertexArray(vertexArray);
  for (GLuint attribute = 0; attribute < 3; ++attribute) {
    buffers[attribute] = GlBuffer::create();
    glBindBuffer(GL_ARRAY_BUFFER, buffers[attribute]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[attribute].size() * sizeof(float)),
                 data[attribute].data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(attribute);
    glVertexAttribPointer(attribute, kComponents[attribute], GL_FLOAT, GL_FALSE, 0, nullptr);
  }
}

// A convex polygon in clip coordinates: a box's face, cut by at most five planes, each of which
// adds at most one corner to a convex polygon.
struct ClipPolygon {
  static constexpr int kCapacity = 9;
  glm::vec4 corners[kCapacity];
  int count = 0;
  void add(const glm::vec4& corner) {
    // Rounding can make a nearly flat polygon look non-convex to a cut and yield more corners
    // than a convex one could; the bounds only widen by what is dropped, which lies on the
    // polygon's edges already seen.
    if (count < kCapacity) corners[count++] = corner;
  }
};

// Keeps the part of `polygon` where dot(plane, point) >= least, in `out`.
void clipPolygon(const ClipPolygon& polygon, const glm::vec4& plane, float least, ClipPolygon& out) {
  out.count = 0;
  for (int i = 0; i < polygon.count; ++i) {
    const glm::vec4& a = polygon.corners[i];
    const glm::vec4& b = polygon.corners[(i + 1) % polygon.count];
    const float da = glm::dot(plane, a) - least, db = glm::dot(plane, b) - least;
    if (da >= 0.0f) out.add(a);
    if ((da >= 0.0f) != (db >= 0.0f)) out.add(a + (b - a) * (da / (da - db)));
  }
}

}  // namespace

glm::vec4 hullScreenBounds(const glm::mat4& clipFromHull, const glm::vec3 (&hull)[8]) {
  glm::vec4 corners[8];
  for (int i = 0; i < 8; ++i) corners[i] = clipFromHull * glm::vec4(hull[i], 1.0f);
  static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                   {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  // In front of the eye (w a little above 0), then within x and y's -w..w.
  static const glm::vec4 kPlanes[5] = {
      {0, 0, 0, 1}, {1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}};
  const float kInFront = 1e-5f;
  glm::vec4 bounds(1.0f, 1.0f, -1.0f, -1.0f);
  for (const auto& face : kFaces) {
    ClipPolygon polygon, clipped;
    for (int i = 0; i < 4; ++i) polygon.corners[i] = corners[face[i]];
    polygon.count = 4;
    for (int plane = 0; plane < 5 && polygon.count > 0; ++plane) {
      clipPolygon(polygon, kPlanes[plane], plane == 0 ? kInFront : 0.0f, clipped);
      std::swap(polygon, clipped);
    }
    for (int i = 0; i < polygon.count; ++i) {
      const glm::vec4& p = polygon.corners[i];
      const float x = glm::clamp(p.x / p.w, -1.0f, 1.0f), y = glm::clamp(p.y / p.w, -1.0f, 1.0f);
      bounds = glm::vec4(std::min(bounds.x, x), std::min(bounds.y, y), std::max(bounds.z, x),
                         std::max(bounds.w, y));
    }
  }
  return bounds;
}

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

  renderShader = std::make_unique<Shader>(kRenderVertex, kRenderFragment);
  spriteTexture = std::make_unique<Texture>(kSprite);

  updateProgram = GlProgram::create();
  compileShaderFile(kUpdateShader, GL_VERTEX_SHADER, updateShader);
  glAttachShader(updateProgram, updateShader);
  const char* varyings[] = {"newPosition", "newDirection", "newLifetime"};
  glTransformFeedbackVaryings(updateProgram, 3, varyings, GL_SEPARATE_ATTRIBS);
  glLinkProgram(updateProgram);
  // A broken update program would leave the exhaust silently empty; it is as fatal as any
  // other shader failure.
  checkProgramLinked(updateProgram, kUpdateShader);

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
  renderUniforms_.apparentRange = glGetUniformLocation(render, "apparentRange");
  renderUniforms_.viewScale = glGetUniformLocation(render, "viewScale");
}

BoostParticle::~BoostParticle() = default;

void BoostParticle::draw(const RenderPass& pass) {
  if (pass.camera == nullptr) return;
  ParticleView view;
  view.projection = pass.camera->getProjectionMatrix();
  view.viewProjection = pass.cameraViewProjection;
  view.cameraPosition = pass.cameraPosition;
  view.frameTime = pass.frameTime;
  draw(view, nullptr);
}

void BoostParticle::draw(const ParticleView& view, PlumeTargets* plume) {
  shownBoost_ = view.idleOnly ? 0 : boost;
  noteVelocity(2.0f * view.frameTime);
  // Step: read the current set, write the other one.
  glUseProgram(updateProgram);
  glEnable(GL_RASTERIZER_DISCARD);
  glBindVertexArray(currentVertexArray);
  glUniform1f(updateUniforms_.deltaTime, 2.0f * view.frameTime);
  glUniform1f(updateUniforms_.velocity, velocity);
  for (GLuint binding = 0; binding < 3; ++binding)
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, binding, otherBuffers[binding]);
  glBeginTransformFeedback(GL_POINTS);
  glDrawArrays(GL_POINTS, 0, kParticleCount);
  glEndTransformFeedback();
  for (GLuint binding = 0; binding < 3; ++binding) glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, binding, 0);
  glDisable(GL_RASTERIZER_DISCARD);

  // Draw the state the step read: the thin idle trail (and anything while blending is off, when
  // the sprites keep their shape by discarding, or in a small picture, where the plume costs
  // little and a lower resolution would show) straight onto the picture, the boost plume
  // through the off-screen targets.
  useSprites(view);
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (plume == nullptr || shownBoost_ == 0 || glIsEnabled(GL_BLEND) != GL_TRUE ||
      viewport[2] < kOffscreenMinWidth) {
    drawSprites(0.0f, kAnySize);
  } else {
    drawPlumeOffscreen(viewport, view.viewProjection, *plume);
  }
  glBindVertexArray(0);

  std::swap(currentVertexArray, otherVertexArray);
  std::swap(currentBuffers, otherBuffers);
}

void BoostParticle::drawPlumeOffscreen(const GLint (&viewport)[4], const glm::mat4& viewProjection,
                                       PlumeTargets& plume) {
  const glm::vec4 bounds = plumeScreenBounds(viewProjection);
  if (bounds.x > bounds.z || bounds.y > bounds.w) return;
  // The rectangle of a picture of `width` x `height` the bounds cover, `margin` pixels wider
  // on every side, cut to the picture.
  auto scissorTo = [&bounds](int x, int y, int width, int height, int margin) {
    const int x0 = std::max(0, static_cast<int>(std::floor((bounds.x + 1.0f) * 0.5f * width)) - margin);
    const int y0 = std::max(0, static_cast<int>(std::floor((bounds.y + 1.0f) * 0.5f * height)) - margin);
    const int x1 = std::min(width, static_cast<int>(std::ceil((bounds.z + 1.0f) * 0.5f * width)) + margin);
    const int y1 = std::min(height, static_cast<int>(std::ceil((bounds.w + 1.0f) * 0.5f * height)) + margin);
    glScissor(x + x0, y + y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  };
  const GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
  GLint scissorBox[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
  GLint framebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  plume.prepare(viewport[2], viewport[3]);
  // prepare may have bound other textures on the sprite texture's unit.
  glActiveTexture(GL_TEXTURE0 + spriteTexture->unit);
  glBindTexture(GL_TEXTURE_2D, spriteTexture->id);
  glEnable(GL_SCISSOR_TEST);

  // Colour over colour as on the picture; coverage adds up the same way, so each target holds
  // premultiplied colour and how much of the picture it hides. The targets are cleared two
  // texels beyond the bounds, so that laying them over the picture never reads an older
  // frame's plume through the filter.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  const GLfloat clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const struct {
    const PlumeTargets::Target& target;
    float smallest, largest;
  } passes[2] = {{plume.fine, 0.0f, kCoarseFrom}, {plume.coarse, kCoarseFrom, kAnySize}};
  for (const auto& pass : passes) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, pass.target.framebuffer);
    glViewport(0, 0, pass.target.width, pass.target.height);
    scissorTo(0, 0, pass.target.width, pass.target.height, 2);
    glClearBufferfv(GL_COLOR, 0, clear);
    drawSprites(pass.smallest, pass.largest);
  }

  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  scissorTo(viewport[0], viewport[1], viewport[2], viewport[3], 0);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(plume.compositeShader->program);
  glActiveTexture(GL_TEXTURE0 + plume.coarseUnit);
  glBindTexture(GL_TEXTURE_2D, plume.coarse.texture);
  glActiveTexture(GL_TEXTURE0 + plume.fineUnit);
  glBindTexture(GL_TEXTURE_2D, plume.fine.texture);
  glBindVertexArray(plume.compositeVertexArray);
  // The overlay covers its rectangle whole even while the scene is drawn as lines.
  GLint polygonMode[2] = {GL_FILL, GL_FILL};
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode[0]));
  glActiveTexture(GL_TEXTURE0 + spriteTexture->unit);
  glBindTexture(GL_TEXTURE_2D, spriteTexture->id);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Leave the sprites' program current, as a draw without the off-screen targets does.
  glUseProgram(renderShader->program);
  glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
  if (scissorWasOn != GL_TRUE) glDisable(GL_SCISSOR_TEST);
}

void BoostParticle::noteVelocity(float step) {
  simulatedSeconds_ += step;
  const long long slot = static_cast<long long>(std::floor(simulatedSeconds_ / kVelocitySlotSeconds));
  const int at = static_cast<int>(slot % kVelocitySlots);
  if (slotIndex_[at] != slot) {
    slotIndex_[at] = slot;
    slotFastest_[at] = velocity;
  } else {
    slotFastest_[at] = std::max(slotFastest_[at], velocity);
  }
}

void BoostParticle::plumeHull(glm::vec3 (&hull)[8], float margin) const {
  // Every particle alive was born within the last kLifeSeconds, so in one of the last
  // kVelocitySlots slots (they span more than that).
  const long long now = static_cast<long long>(std::floor(simulatedSeconds_ / kVelocitySlotSeconds));
  float fastest = std::max(0.0f, velocity);
  for (int i = 0; i < kVelocitySlots; ++i)
    if (now - slotIndex_[i] < kVelocitySlots) fastest = std::max(fastest, slotFastest_[i]);
  // A particle lies `along` the stream, at most kSpread times that sideways from its nozzle's
  // circle, and higher by what it rose: its upward speed grows by kRise every second, counted
  // from the step after it moved, so a whole life adds at most kRise / 2 * kLifeSeconds^2.
  const float length = fastest * kSpeedPerVelocity * 1.2f * kLifeSeconds;
  const float rise = 0.5f * kRise * kLifeSeconds * kLifeSeconds;
  // A point within `margin` of the hull (in every axis) lies in the hull grown by `margin`
  // along the stream and by 1.5 times it across: across, the sections narrow by kSpread per
  // unit going back, and kSpread * 2 * margin stays below half the margin.
  const float across = 1.5f * margin;
  const float y[2] = {kNozzle[1] - margin, kNozzle[1] + length + margin};
  for (int end = 0; end < 2; ++end) {
    const float side = kNozzleRadius + kSpread * length * static_cast<float>(end) + across;
    const float xs[2] = {-(kNozzle[0] + side), kNozzle[0] + side};
    const float zs[2] = {kNozzle[2] - side, kNozzle[2] + side + rise};
    for (int i = 0; i < 4; ++i) hull[end * 4 + i] = glm::vec3(xs[i & 1], y[end], zs[i >> 1]);
  }
}

glm::vec4 BoostParticle::plumeScreenBounds(const glm::mat4& viewProjection) const {
  // A sprite is a square facing the view, so its corners lie within its half-size times the
  // square root of 2 of its centre, in the system's own units divided by its scale.
  const float scale =
      std::min({glm::length(glm::vec3(modelMatrix[0])), glm::length(glm::vec3(modelMatrix[1])),
                glm::length(glm::vec3(modelMatrix[2]))});
  const float margin = kBoostSpriteExtent * size * std::sqrt(2.0f) / std::max(scale, 1e-6f);
  glm::vec3 hull[8];
  plumeHull(hull, margin);
  return hullScreenBounds(viewProjection * modelMatrix, hull);
}

void BoostParticle::useSprites(const ParticleView& view) {
  glUseProgram(renderShader->program);
  glActiveTexture(GL_TEXTURE0 + spriteTexture->unit);
  glBindTexture(GL_TEXTURE_2D, spriteTexture->id);
  glUniform1i(renderUniforms_.tex, spriteTexture->unit);
  glUniformMatrix4fv(renderUniforms_.model, 1, GL_FALSE, glm::value_ptr(modelMatrix));
  glUniform3fv(renderUniforms_.cameraPos, 1, glm::value_ptr(view.cameraPosition));
  glUniformMatrix4fv(renderUniforms_.viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
  glUniform2f(renderUniforms_.viewScale, view.projection[0][0], view.projection[1][1]);
  glUniform1i(renderUniforms_.boost, shownBoost_);
  glUniform1f(renderUniforms_.size, size);
  glUniform1i(renderUniforms_.shown, shownSprites());
}

void BoostParticle::drawSprites(float smallest, float largest) {
  glUniform2f(renderUniforms_.apparentRange, smallest, largest);
  // One instance per particle, four corners each, reading the particle set bound for the step.
  for (GLuint attribute = 0; attribute < 3; ++attribute) glVertexAttribDivisor(attribute, 1);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, shownSprites());
  for (GLuint attribute = 0; attribute < 3; ++attribute) glVertexAttribDivisor(attribute, 0);
}

PlumeTargets::PlumeTargets() = default;
PlumeTargets::~PlumeTargets() = default;
PlumeTargets::PlumeTargets(PlumeTargets&&) noexcept = default;
PlumeTargets& PlumeTargets::operator=(PlumeTargets&&) noexcept = default;

namespace {

// Makes or resizes one plume target to `width` x `height`, its texture bound on `unit`.
void prepareTarget(PlumeTargets::Target& target, int width, int height, int unit) {
  const int w = std::max(1, width), h = std::max(1, height);
  if (target.texture && w == target.width && h == target.height) return;
  target.width = w;
  target.height = h;
  // Eight bits a channel, which the software rasteriser blends and filters fastest. Only the
  // hot core's tint goes above white, by a tenth, and only where it is nearly opaque does its
  // premultiplied colour reach 1 and get cut, as the picture would cut it anyway.
  target.texture = GlTexture::create();
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, target.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GLint framebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}

}  // namespace

void PlumeTargets::prepare(int width, int height) {
  if (!compositeShader) {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    compositeShader = std::make_unique<Shader>(kCompositeVertex, kCompositeFragment);
    fineUnit = takeTextureUnit();
    coarseUnit = takeTextureUnit();
    // Once the driver's units are all handed out they are shared; the two targets must not be.
    while (coarseUnit == fineUnit) coarseUnit = takeTextureUnit();
    glUseProgram(compositeShader->program);
    glUniform1i(glGetUniformLocation(compositeShader->program, "fine"), fineUnit);
    glUniform1i(glGetUniformLocation(compositeShader->program, "coarse"), coarseUnit);
    glUseProgram(static_cast<GLuint>(program));
    compositeVertexArray = GlVertexArray::create();
    fine.framebuffer = GlFramebuffer::create();
    coarse.framebuffer = GlFramebuffer::create();
  }
  prepareTarget(fine, (width + 1) / 2, (height + 1) / 2, fineUnit);
  prepareTarget(coarse, (width + 3) / 4, (height + 3) / 4, coarseUnit);
}
