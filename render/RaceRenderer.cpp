#include "render/RaceRenderer.h"

#include <time.h>

#include <algorithm>
#include <cmath>

#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshSceneObject.h"
#include "render/RenderSettings.h"
#include "render/SceneObject.h"
#include "render/Shader.h"
#include "render/Texture.h"

namespace {

std::unique_ptr<RaceRenderer> theRenderer;

// Wall-clock, process and calling-thread CPU time, in milliseconds, once the GL has finished
// what it was given.
struct PassClock {
  double wall = 0.0, cpu = 0.0, mainCpu = 0.0;
  static double ms(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) * 1e-6;
  }
  static PassClock now() {
    glFinish();
    return {ms(CLOCK_MONOTONIC), ms(CLOCK_PROCESS_CPUTIME_ID), ms(CLOCK_THREAD_CPUTIME_ID)};
  }
};

// Counts the vertices submitted, the vertex-stage runs and the fragment-stage runs between laps
// where the GL offers the statistics query.
class PipelineCounter {
 public:
  explicit PipelineCounter(bool wanted) {
    if (!wanted || !GLEW_ARB_pipeline_statistics_query) return;
    glGenQueries(kCounts, queries_);
    for (int i = 0; i < kCounts; ++i) glBeginQuery(kTargets[i], queries_[i]);
  }
  ~PipelineCounter() {
    if (queries_[0] == 0) return;
    for (int i = 0; i < kCounts; ++i) glEndQuery(kTargets[i]);
    glDeleteQueries(kCounts, queries_);
  }
  PipelineCounter(const PipelineCounter&) = delete;
  PipelineCounter& operator=(const PipelineCounter&) = delete;

  // Counts since the last lap (or the start), in thousands, into `cost`.
  void lap(PassCost& cost) {
    if (queries_[0] == 0) return;
    double* const into[kCounts] = {&cost.verticesK, &cost.shadedVerticesK, &cost.fragmentsK};
    for (int i = 0; i < kCounts; ++i) {
      glEndQuery(kTargets[i]);
      GLuint64 count = 0;
      glGetQueryObjectui64v(queries_[i], GL_QUERY_RESULT, &count);
      *into[i] = static_cast<double>(count) / 1000.0;
      glBeginQuery(kTargets[i], queries_[i]);
    }
  }

 private:
  static constexpr int kCounts = 3;
  static constexpr GLenum kTargets[kCounts] = {GL_VERTICES_SUBMITTED_ARB, GL_VERTEX_SHADER_INVOCATIONS_ARB,
                                               GL_FRAGMENT_SHADER_INVOCATIONS_ARB};
  GLuint queries_[kCounts] = {0, 0, 0};
};

// A texture of `size` on `unit`, clamped at the edges, with `filter` both ways.
GlTexture makeTexture(int unit, glm::ivec2 size, GLint internalFormat, GLenum format, GLenum filter) {
  GlTexture texture = GlTexture::create();
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, size.x, size.y, 0, format, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

// Draws with the polygon mode set to fill, and puts the caller's mode back: a pass that covers
// its whole target with one triangle must fill it even while the scene is drawn as lines.
class FilledPolygons {
 public:
  FilledPolygons() {
    glGetIntegerv(GL_POLYGON_MODE, mode_);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
  ~FilledPolygons() { glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(mode_[0])); }
  FilledPolygons(const FilledPolygons&) = delete;
  FilledPolygons& operator=(const FilledPolygons&) = delete;

 private:
  GLint mode_[2] = {GL_FILL, GL_FILL};
};

}  // namespace

glm::ivec2 sceneTextureSizeFor(int width, int height) {
  if (width <= 0 || height <= 0) return {kSceneTextureSize, kSceneTextureSize};
  const auto shortSide = [](int shorter, int longer) {
    return std::max(1,
                    static_cast<int>(std::lround(static_cast<double>(kSceneTextureSize) * shorter / longer)));
  };
  if (width >= height) return {kSceneTextureSize, shortSide(height, width)};
  return {shortSide(width, height), kSceneTextureSize};
}

void drawObjects(const std::vector<tavo::Scene::SceneObject*>& objects, const RenderPass& pass) {
  for (tavo::Scene::SceneObject* object : objects)
    if (object != nullptr) object->draw(pass);
}

RaceRenderer::RaceRenderer(int width, int height, RenderQuality quality)
    : width_(std::max(1, width)), height_(std::max(1, height)), quality_(quality) {
  sceneDepthUnit_ = reserveTextureUnit();
  sceneColorUnit_ = reserveTextureUnit();
  sceneMotionUnit_ = reserveTextureUnit();
  blurredSceneUnit_ = reserveTextureUnit();
  shadowMapUnit_ = reserveTextureUnit();
  shadowMapUnits[0] = shadowMapUnit_;

  // The units are fixed from here on, so the samplers are set once.
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  blurProgram_ = std::make_unique<Shader>("Shader/fullScreenTriangle.vert", "Shader/sceneBlur.frag");
  glUseProgram(blurProgram_->program);
  glUniform1i(glGetUniformLocation(blurProgram_->program, "sceneTexture"), sceneColorUnit_);
  glUniform1i(glGetUniformLocation(blurProgram_->program, "motionTexture"), sceneMotionUnit_);
  glUseProgram(static_cast<GLuint>(program));
  blurVertexArray_ = GlVertexArray::create();

  makeTargets();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
}

RaceRenderer::~RaceRenderer() = default;

void RaceRenderer::rebuild(int width, int height, RenderQuality quality) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == width_ && height == height_ && quality == quality_ && motionBlurWanted() == motionBlur_)
    return;
  width_ = width;
  height_ = height;
  quality_ = quality;
  releaseTargets();
  makeTargets();
}

void RaceRenderer::releaseTargets() {
  shadowFramebuffer_.reset();
  shadowMap_.reset();
  sceneFramebuffer_.reset();
  sceneDepth_.reset();
  sceneColor_.reset();
  sceneMotion_.reset();
  blurredFramebuffer_.reset();
  blurredScene_.reset();
  // Made again at the new size by the next boosting draw.
  for (PlumeTargets::Target* target : {&plume_.fine, &plume_.coarse}) {
    target->texture.reset();
    target->width = target->height = 0;
  }
  sceneSize_ = glm::ivec2(0, 0);
}

bool RaceRenderer::motionBlurWanted() const {
  if (RenderSettings::motionBlur == MotionBlur::AsQuality) return quality_ == RenderQuality::High;
  return RenderSettings::motionBlur == MotionBlur::On;
}

void RaceRenderer::makeTargets() {
  motionBlur_ = motionBlurWanted();
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);

  if (hasMotionBlur()) {
    sceneSize_ = sceneTextureSizeFor(width_, height_);
    sceneFramebuffer_ = GlFramebuffer::create();
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer_);
    // Float depth: a 24-bit depth texture keeps 8 padding bits that a software rasteriser's
    // clear preserves word by word.
    sceneDepth_ =
        makeTexture(sceneDepthUnit_, sceneSize_, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepth_, 0);
    sceneColor_ = makeTexture(sceneColorUnit_, sceneSize_, GL_RGBA, GL_RGBA, GL_LINEAR);
    // Minified reads stay sharp; the blur reads between texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    sceneMotion_ = makeTexture(sceneMotionUnit_, sceneSize_, GL_RG16F, GL_RG, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, sceneMotion_, 0);
    const GLenum sceneBuffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, sceneBuffers);

    blurredScene_ = makeTexture(blurredSceneUnit_, sceneSize_, GL_RGBA, GL_RGBA, GL_LINEAR);
    blurredFramebuffer_ = GlFramebuffer::create();
    glBindFramebuffer(GL_FRAMEBUFFER, blurredFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blurredScene_, 0);
    // Nothing moved yet: the first screen pass before any blur pass mixes in nothing.
    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glClearBufferfv(GL_COLOR, 0, none);
  }

  if (hasShadowMap()) {
    shadowFramebuffer_ = GlFramebuffer::create();
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    shadowMap_ = GlTexture::create();
    // Stays bound on its unit for the renderer's life. Float depth, as the scene's: cleared
    // in one fill every frame.
    glActiveTexture(GL_TEXTURE0 + shadowMapUnit_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, kShadowMapSize, kShadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LESS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    glDrawBuffer(GL_NONE);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

int RaceRenderer::drawnObjects() const { return ::drawnObjects; }

void RaceRenderer::beginPass(PassKind kind, const FrameDescription& frame) {
  const bool shadowed = frame.light != nullptr && hasShadowMap();
  pass_ = describePass(kind, *frame.camera, frame.light, shadowMapUnit_, frame.frameTime);
  pass_.shadows = shadowed;
  pass_.culling = frame.culling;
  if (kind == PassKind::Screen && hasMotionBlur()) {
    pass_.motionBlur = true;
    pass_.blurredSceneTexture = blurredScene_;
    pass_.blurredSceneUnit = blurredSceneUnit_;
    pass_.screenSize = glm::vec2(static_cast<float>(width_), static_cast<float>(height_));
  }
}

void RaceRenderer::endPass() { pass_.skyOrder = SkyOrder::All; }

void RaceRenderer::render(const FrameDescription& frame) {
  ::drawnObjects = 0;

  PassClock clock = timePasses ? PassClock::now() : PassClock{};
  PipelineCounter counter(timePasses);
  // Records what the pass since the last lap cost into `cost`, and starts the next, while timing.
  auto lap = [this, &clock, &counter](PassCost& cost) {
    if (!timePasses) return;
    counter.lap(cost);
    const PassClock end = PassClock::now();
    cost.wallMs = end.wall - clock.wall;
    cost.cpuMs = end.cpu - clock.cpu;
    cost.mainCpuMs = end.mainCpu - clock.mainCpu;
    clock = end;
  };
  renderShadowPass(frame);
  lap(passTimes.shadow);
  renderScenePass(frame);
  lap(passTimes.scene);
  renderScreenPass(frame);
  lap(passTimes.screen);
  renderParticles(frame);
  lap(passTimes.particles);
}

void RaceRenderer::renderShadowPass(const FrameDescription& frame) {
  if (hasShadowMap() && frame.light != nullptr) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFramebuffer_);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    // One slope's worth of offset covers the rounding of depths within a texel; the lookup itself
    // follows each surface's slope across its filter taps, so a larger offset would only lift the
    // shadows of low objects (the hovering ship's) off the ground.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 0.0f);
    beginPass(PassKind::Shadow, frame);
    drawObjects(frame.objects, pass_);
    endPass();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glViewport(0, 0, width_, height_);
}

// The objects opaque all over first, then the sky on the far plane, so that it is shaded only
// where they left the background free, then the objects that fade into the sky (or are
// translucent), blended over it. Drawing the sky first under everything costs a software
// rasteriser a sky pixel under every object pixel.
// The objects ordered by the distance of their origin from the camera, nearest first: a
// software rasteriser skips the shading of whatever an earlier draw already hides. The order
// is kept in buffers the renderer reuses from pass to pass.
const std::vector<tavo::Scene::SceneObject*>& RaceRenderer::nearFirst(
    const std::vector<tavo::Scene::SceneObject*>& objects, const glm::vec3& camera) {
  byDistance_.clear();
  for (tavo::Scene::SceneObject* object : objects)
    if (object != nullptr) byDistance_.emplace_back(glm::distance(camera, object->getPosition()), object);
  std::stable_sort(byDistance_.begin(), byDistance_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  nearFirst_.clear();
  for (const auto& entry : byDistance_) nearFirst_.push_back(entry.second);
  return nearFirst_;
}

void RaceRenderer::drawObjectsAndSky(const FrameDescription& frame) {
  if (frame.sky == nullptr) {
    drawObjects(frame.objects, pass_);
    return;
  }
  // Nothing drawn before the blended band shows what lies behind it, so blending (the race's
  // transparency switch) would only cost a read of every pixel.
  const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;
  glDisable(GL_BLEND);
  // Opaque objects reaching into the fade band are drawn in two parts, the near one before the
  // sky: the sky is then not shaded under it, and it is not blended.
  pass_.nearPartPlane = planeWithinDistance(*frame.camera, kFadeStart);
  pass_.nearPartDepth =
      glm::dot(glm::vec3(pass_.nearPartPlane), frame.camera->getPosition()) + pass_.nearPartPlane.w;
  pass_.skyOrder = SkyOrder::BeforeSky;
  // The opaque parts without their back faces: every model is closed and wound counter-clockwise
  // seen from outside, so a back face lies behind a front face of the same model. A software
  // rasteriser pays for each covered pixel before its depth test, shading or not: the back faces
  // cost the screen pass about a seventh of its time. What is blended over the sky keeps both
  // sides, as it shows what lies behind it.
  glEnable(GL_CULL_FACE);
  drawObjects(nearFirst(frame.objects, frame.camera->getPosition()), pass_);
  glDisable(GL_CULL_FACE);

  pass_.skyOrder = SkyOrder::All;
  glDepthFunc(GL_LEQUAL);
  glDepthRange(1.0, 1.0);
  glDepthMask(GL_FALSE);
  frame.sky->draw(pass_);
  glDepthMask(GL_TRUE);
  glDepthRange(0.0, 1.0);
  glDepthFunc(GL_LESS);

  if (blending) glEnable(GL_BLEND);
  pass_.skyOrder = SkyOrder::OverSky;
  drawObjects(frame.objects, pass_);
  pass_.skyOrder = SkyOrder::All;
}

void RaceRenderer::renderScenePass(const FrameDescription& frame) {
  if (!hasMotionBlur()) return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFramebuffer_);
  glViewport(0, 0, sceneSize_.x, sceneSize_.y);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const GLfloat still[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  glClearBufferfv(GL_COLOR, 1, still);
  beginPass(PassKind::SceneTexture, frame);
  drawObjectsAndSky(frame);
  endPass();
  renderBlurPass();
}

void RaceRenderer::renderBlurPass() {
  if (!hasMotionBlur()) return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blurredFramebuffer_);
  glViewport(0, 0, sceneSize_.x, sceneSize_.y);
  const bool depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);

  glUseProgram(blurProgram_->program);
  glActiveTexture(GL_TEXTURE0 + sceneColorUnit_);
  glBindTexture(GL_TEXTURE_2D, sceneColor_);
  glActiveTexture(GL_TEXTURE0 + sceneMotionUnit_);
  glBindTexture(GL_TEXTURE_2D, sceneMotion_);
  glBindVertexArray(blurVertexArray_);
  {
    const FilledPolygons filled;
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glBindVertexArray(0);

  if (depthTest) glEnable(GL_DEPTH_TEST);
  if (blending) glEnable(GL_BLEND);
}

void RaceRenderer::renderScreenPass(const FrameDescription& frame) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width_, height_);
  // Stencil with depth: clearing depth alone keeps the stencil bits word by word.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  beginPass(PassKind::Screen, frame);
  drawObjectsAndSky(frame);
  endPass();
}

void RaceRenderer::renderParticles(const FrameDescription& frame) {
  if (frame.particles == nullptr) return;
  ParticleView view;
  view.projection = frame.camera->getProjectionMatrix();
  view.viewProjection = view.projection * frame.camera->getViewMatrix();
  view.cameraPosition = frame.camera->getPosition();
  view.frameTime = frame.frameTime;
  view.idleOnly = quality_ == RenderQuality::Low;
  glDisable(GL_DEPTH_TEST);
  frame.particles->draw(view, &plume_);
  glEnable(GL_DEPTH_TEST);
}

RaceRenderer* raceRenderer() { return theRenderer.get(); }

void setupRenderTargets(int width, int height, RenderQuality quality) {
  releaseRenderTargets();
  theRenderer = std::make_unique<RaceRenderer>(width, height, quality);
}

void setupRenderTargets() {
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  setupRenderTargets(viewport[2], viewport[3]);
}

void releaseRenderTargets() { theRenderer.reset(); }
