#pragma once
// The race's picture: one object that owns every render target a race frame draws through (the
// shadow map; the scene target with its colour, motion and depth; the blurred scene; the boost
// plume's off-screen targets) and the blur pass's program, and draws a frame from a plain
// description of it: the shadow pass, the scene-texture pass with the blur pass, the screen
// pass (culled, counted, motion-blurred) and the boost particles over everything.
//
// The targets are sized from the framebuffer the picture goes to (glfwGetFramebufferSize, not
// the window's size in screen coordinates) and from the chosen RenderQuality; rebuild remakes
// them when either changes. The renderer reserves its texture units once, at construction, so a
// rebuild never moves them.
//
// Everything a pass reads comes from the FrameDescription handed to render: each pass is
// described once and handed to every draw in it (SceneObject::draw(const RenderPass&)). The
// renderer writes a few render-state globals for the code outside a race frame: the screen
// pass's object count (drawnObjects, for the overlay) and its shadow map's unit (shadowMapUnits,
// which plain draws name and the texture loader leaves free). Main thread only, with the game's
// context current.
#include <GL/glew.h>

#include <glm/glm.hpp>
#include <memory>
#include <utility>
#include <vector>

#include "render/BoostParticle.h"
#include "render/GlObject.h"
#include "render/RenderPass.h"
#include "render/RenderQuality.h"

class Camera;
class Light;
struct Shader;
namespace tavo {
namespace Scene {
class SceneObject;
}
}  // namespace tavo

// What one race frame shows, handed to RaceRenderer::render. A plain value: the renderer keeps
// no pointer from it past the call.
struct FrameDescription {
  // The camera of every lit pass and of the particles; must be set.
  Camera* camera = nullptr;
  // Drawn on the far plane behind the objects; may be null.
  tavo::Scene::SceneObject* sky = nullptr;
  // The light whose shadow map the lit passes read; null draws without light and shadows.
  Light* light = nullptr;
  // What the passes draw, in this order (each through its own draw(), which recurses); null
  // entries are skipped.
  std::vector<tavo::Scene::SceneObject*> objects;
  // Drawn last with the depth test off; may be null.
  BoostParticle* particles = nullptr;
  // This frame's time in seconds: the blur's and the particles' step.
  float frameTime = 0.0f;
  // Whether the screen pass skips objects outside the camera's view volume.
  bool culling = true;
};

// What one pass of a frame cost while RaceRenderer::timePasses was set: wall-clock time and the
// CPU time of the whole process (the software rasteriser's threads included), each once the GL
// has finished the pass; the CPU time of the thread that draws, which builds the pass alone (the
// software rasteriser shades vertices and bins triangles there); and what the pass submitted and
// shaded, in thousands (0 where the GL cannot count them).
struct PassCost {
  double wallMs = 0.0;
  double cpuMs = 0.0;
  double mainCpuMs = 0.0;
  double verticesK = 0.0;        // vertices submitted (indices read, for indexed draws)
  double shadedVerticesK = 0.0;  // vertex-stage runs
  double fragmentsK = 0.0;       // fragment-stage runs: the rasteriser's cost follows them
};

// What each pass of the last frame cost, in the order the frame draws them.
struct RacePassTimes {
  PassCost shadow, scene, screen, particles;
};

// Edge length of the square shadow map, in texels. With the race's light projection a texel
// covers 0.41 (1280 wide) to 0.63 (1920 wide) world units. 1024 texels draw the hull's shadow
// on the wings with a slightly cleaner edge, for about 35 % more of the shadow pass's cost; the
// filtered compare and the blur of moving surfaces hide the coarser texel elsewhere.
constexpr int kShadowMapSize = 768;
// Long side of the scene texture, in texels, whatever the window size; the short side follows
// the picture's shape, so a texel covers a square of the picture (4 pixels a side at
// 1280 x 720). Only moving surfaces show it, blurred along their motion, and the scene pass and
// the blur pass cost a software rasteriser by the pixel: at 320 they cost about 60 % of what
// they did at 448, and on many cores they spread over the rasteriser's threads no better than
// over two, so they are a serial part of the frame.
constexpr int kSceneTextureSize = 320;
// The scene texture's size for a picture of `width` x `height` pixels: kSceneTextureSize along
// the long side, the short side in the picture's proportion (square when a side is not
// positive).
glm::ivec2 sceneTextureSizeFor(int width, int height);

// Draws each object in `pass`, in order; null entries are skipped.
void drawObjects(const std::vector<tavo::Scene::SceneObject*>& objects, const RenderPass& pass);

class RaceRenderer {
 public:
  // Reserves the texture units (scene depth, scene colour, motion, blurred scene, shadow map, in
  // that order), builds the blur program and the targets for a framebuffer of `width` x
  // `height` pixels at `quality`, and switches blending on (source alpha, one minus source
  // alpha).
  RaceRenderer(int width, int height, RenderQuality quality = RenderQuality::High);
  ~RaceRenderer();
  RaceRenderer(const RaceRenderer&) = delete;
  RaceRenderer& operator=(const RaceRenderer&) = delete;

  // Remakes the targets for a framebuffer of `width` x `height` at `quality`; nothing happens
  // when neither changed. Sides below 1 count as 1. The units stay as they are.
  void rebuild(int width, int height, RenderQuality quality);
  // rebuild at the current quality.
  void resize(int width, int height) { rebuild(width, height, quality_); }

  // The whole race frame: drawnObjects from 0, then the shadow pass, the scene-texture and blur
  // passes, the screen pass and the particles, as the quality allows. Leaves framebuffer 0 bound
  // with the picture's viewport and the depth test on.
  void render(const FrameDescription& frame);

  // The passes one by one, in the order render runs them.
  // The depth of the frame's objects from its light into the shadow map (cleared first), with
  // a polygon offset against self-shadowing. Afterwards framebuffer 0 is bound with its depth
  // cleared, polygon offset is off and the viewport covers the picture. Nothing is drawn
  // without a shadow map or a light.
  void renderShadowPass(const FrameDescription& frame);
  // Into the scene target at its own size, colour, motion and depth cleared, the objects opaque
  // all over, then the sky on the far plane where they left it free, then the objects that fade
  // or are translucent, blended over it; nothing is culled, counted or blurred. Then the blur
  // pass. Nothing without motion blur.
  void renderScenePass(const FrameDescription& frame);
  // The blurred scene from the scene colour and motion: one triangle over the whole target,
  // without depth test or blending, always filled (whatever the polygon mode).
  void renderBlurPass();
  // Into framebuffer 0 at the picture's size, colour and depth cleared, the objects and the sky
  // in the scene pass's order, culled, counted and (with motion blur) mixed with the blurred
  // scene.
  void renderScreenPass(const FrameDescription& frame);
  // The boost particles, depth test off, through the plume targets.
  void renderParticles(const FrameDescription& frame);

  int width() const { return width_; }
  int height() const { return height_; }
  RenderQuality quality() const { return quality_; }
  bool hasShadowMap() const { return quality_ != RenderQuality::Low; }
  bool hasMotionBlur() const { return motionBlur_; }
  // The scene target's size in texels (that of the blurred scene too); 0 x 0 without blur.
  glm::ivec2 sceneTextureSize() const { return sceneSize_; }

  // Targets and their units, for tests and tools that read them back. A target the quality
  // leaves out is 0.
  GLuint shadowMapTexture() const { return shadowMap_; }
  int shadowMapUnit() const { return shadowMapUnit_; }
  GLuint sceneColorTexture() const { return sceneColor_; }
  int sceneColorUnit() const { return sceneColorUnit_; }
  GLuint sceneDepthTexture() const { return sceneDepth_; }
  int sceneDepthUnit() const { return sceneDepthUnit_; }
  GLuint sceneMotionTexture() const { return sceneMotion_; }
  int sceneMotionUnit() const { return sceneMotionUnit_; }
  GLuint blurredSceneTexture() const { return blurredScene_; }
  int blurredSceneUnit() const { return blurredSceneUnit_; }
  const PlumeTargets& plumeTargets() const { return plume_; }

  // Objects the last frame's screen pass drew.
  int drawnObjects() const;

  // When set (the bench's --passes), every frame waits for each pass to finish before the next
  // starts and records the times in passTimes; the waits make the frame slower.
  bool timePasses = false;
  RacePassTimes passTimes;

 private:
  void makeTargets();
  void releaseTargets();
  // Describes a pass of `kind` for `frame` into pass_, which every draw of the pass is handed.
  void beginPass(PassKind kind, const FrameDescription& frame);
  void endPass();
  void drawObjectsAndSky(const FrameDescription& frame);
  const std::vector<tavo::Scene::SceneObject*>& nearFirst(
      const std::vector<tavo::Scene::SceneObject*>& objects, const glm::vec3& camera);

  int width_ = 0, height_ = 0;
  RenderQuality quality_ = RenderQuality::High;
  // Whether the targets were built with the blur (the quality's, or RenderSettings::motionBlur).
  bool motionBlur_ = true;
  bool motionBlurWanted() const;
  glm::ivec2 sceneSize_{0, 0};

  int sceneDepthUnit_ = 0, sceneColorUnit_ = 0, sceneMotionUnit_ = 0, blurredSceneUnit_ = 0,
      shadowMapUnit_ = 0;

  GlFramebuffer shadowFramebuffer_;
  GlTexture shadowMap_;
  GlFramebuffer sceneFramebuffer_;
  GlTexture sceneDepth_, sceneColor_, sceneMotion_;
  GlFramebuffer blurredFramebuffer_;
  GlTexture blurredScene_;
  std::unique_ptr<Shader> blurProgram_;
  // The empty vertex array the blur's one triangle is drawn with (the vertex stage makes the
  // corners from their index).
  GlVertexArray blurVertexArray_;
  PlumeTargets plume_;

  // The pass being drawn, handed to every draw in it.
  RenderPass pass_;
  // nearFirst's buffers.
  std::vector<std::pair<float, tavo::Scene::SceneObject*>> byDistance_;
  std::vector<tavo::Scene::SceneObject*> nearFirst_;
};

// The renderer of the game's one window, built by setupRenderTargets; null before it and after
// releaseRenderTargets. The race draws through it and resizes it; the set-up and the shutdown
// own it.
RaceRenderer* raceRenderer();

// The one-time render set-up, after the window and context exist: builds the race renderer for
// a framebuffer of `width` x `height` pixels at `quality` (replacing any earlier one). Without a
// size, the current viewport's is taken.
void setupRenderTargets(int width, int height, RenderQuality quality = RenderQuality::High);
void setupRenderTargets();
// Destroys the race renderer with its targets; its reserved units stay reserved.
void releaseRenderTargets();
