#pragma once
// The exhaust behind the player's ship: 5000 particles that live entirely on the GPU. Every
// draw advances them one step with a vertex program whose results are captured by transform
// feedback into a second set of buffers, then draws the state it read as camera-facing sprites
// (one instance of four corners per particle) sampling a smog texture. The two buffer sets swap roles
// after every draw, so nothing is allocated per frame and nothing travels back to the CPU.
//
// How particles are born, move and look is the business of the shader files under
// Shader/particle/boost/: `velocity` sets how fast (and so how far) the exhaust streams,
// `boost` switches between the thin trail and the boost plume.
#include <GL/glew.h>

#include <glm/glm.hpp>

#include "render/SceneObject.h"

struct Shader;
class Texture;

// The smallest rectangle of the picture, in normalized device coordinates (x0, y0, x1, y1),
// holding all of a convex six-faced solid that lies inside the view volume seen through
// `clipFromHull` (its depth range aside: only what lies in front of the eye counts); x0 > x1
// when none of it does. The solid's corners are ordered as a box's: corner i lies on the low
// or high side in x as bit 0 of i says, in y as bit 1, in z as bit 2.
glm::vec4 hullScreenBounds(const glm::mat4& clipFromHull, const glm::vec3 (&hull)[8]);

class BoostParticle : public tavo::Scene::SceneObject {
 public:
  static constexpr int kParticleCount = 5000;
  // How many of them are drawn as sprites: the first eighth idling (a thin trail), the first
  // fifth boosting (the plume, each of its sprites as opaque as two and a half overlapping ones
  // would be, which keeps its density). All of them keep moving, so a particle that starts to
  // show is already somewhere along its life. Every sprite costs its setup and fill on the CPU.
  static constexpr int kIdleSprites = kParticleCount / 8;
  static constexpr int kBoostSprites = kParticleCount / 5;

  // What the update stage does, for bounding the plume on the CPU (system units): a particle
  // streams kLifeSeconds of simulation time from a nozzle (x mirrored) within kNozzleRadius of
  // kNozzle, at up to kSpeedPerVelocity * 1.2 * velocity units a second, at most kSpread
  // sideways per unit along, while rising kRise units a second faster every second.
  static constexpr float kLifeSeconds = 1.4f;
  static constexpr float kSpeedPerVelocity = 3.5f;
  static constexpr float kSpread = 0.16f;
  static constexpr float kRise = 6.0f;
  static constexpr float kNozzleRadius = 2.0f;
  static constexpr float kNozzle[3] = {6.0f, -12.5f, 9.0f};
  // The largest half-size of a boosting sprite, in world units, with size 1 (the render stage's
  // (0.11 + 0.4) * 1.2 times its puff extent 0.84).
  static constexpr float kBoostSpriteExtent = 0.51f * 1.2f * 0.84f;

  // Seeds the particles from rand() (seven draws each), all of them not yet born (lifetime -1),
  // and builds the two buffer sets, the programs and the sprite texture.
  BoostParticle();
  // Releases every GL object the particles own: programs, stage, vertex arrays, buffers and
  // the sprite texture.
  ~BoostParticle() override;
  BoostParticle(const BoostParticle&) = delete;
  BoostParticle& operator=(const BoostParticle&) = delete;

  // Advances the particles by twice lastFrameTime and draws the state they had before the step,
  // through activeCamera, with the blending and depth state as the caller left them.
  void draw() override;

  // Exhaust speed: 5 at idle, 6 at the start of a race, 10, 15 or 20 while boosting.
  float velocity = 5.0f;
  // 1 while the ship boosts, else 0.
  int boost = 0;
  // Sprite size factor; 1.
  float size = 1.0f;

  // The vertex array and buffers (position, direction, lifetime) read by the next draw, and
  // the set it writes.
  GLuint currentVertexArray = 0;
  GLuint otherVertexArray = 0;
  GLuint currentBuffers[3] = {0, 0, 0};
  GLuint otherBuffers[3] = {0, 0, 0};

  GLuint updateProgram = 0;
  GLuint updateShader = 0;
  Texture* spriteTexture = nullptr;
  Shader* renderShader = nullptr;

  // While boosting with blending on, the sprites are drawn off-screen and laid over the picture
  // in one pass: the soft plume looks the same, and its overlapping sprites cost a fraction of
  // the fill. Sprites that look small (the hot core at the nozzles) go to a target at half the
  // caller's viewport in each direction; those whose apparent size (half-size over distance) is
  // at least kCoarseFrom, big soft puffs near the camera, go to one at a quarter, where they
  // cost a sixteenth of their fill. Only the part of the picture the plume can reach
  // (plumeScreenBounds) is cleared and laid over. Made on the first such draw, remade when the
  // viewport's size changes. Viewports narrower than kOffscreenMinWidth draw the plume straight.
  static constexpr int kOffscreenMinWidth = 640;
  static constexpr float kCoarseFrom = 0.06f;
  struct OffscreenTarget {
    GLuint framebuffer = 0;
    GLuint texture = 0;
    int width = 0, height = 0;
  };
  OffscreenTarget fineTarget, coarseTarget;
  GLuint compositeVertexArray = 0;
  Shader* compositeShader = nullptr;
  // The unit the coarse target is read on while compositing (the fine one uses the sprite
  // texture's).
  int coarseUnit = 0;

  // A solid in the system's own units (corners as hullScreenBounds takes them) holding every
  // point within `margin` of a living particle's centre: it widens from the nozzles back as
  // far as the fastest exhaust of the last kLifeSeconds can have streamed.
  void plumeHull(glm::vec3 (&hull)[8], float margin) const;
  // The part of the picture the plume can cover, seen through `viewProjection`, as
  // normalized device coordinates (x0, y0, x1, y1); x0 > x1 when it cannot show at all.
  // Only that rectangle of the off-screen targets is cleared and laid over the picture.
  glm::vec4 plumeScreenBounds(const glm::mat4& viewProjection) const;

 private:
  // Draws the boost plume through the off-screen targets onto the caller's `viewport`, with
  // the sprites' program in use.
  void drawPlumeOffscreen(const GLint (&viewport)[4], const glm::mat4& viewProjection);
  // How many particles this draw shows as sprites: the first ones.
  int shownSprites() const { return boost == 0 ? kIdleSprites : kBoostSprites; }
  // Makes the sprites' program current with this draw's texture and uniforms.
  void useSprites(const glm::mat4& viewProjection);
  // Draws the sprites whose apparent size lies in [smallest, largest) from the particle set
  // bound for the step, through the sprites' program.
  void drawSprites(float smallest, float largest);
  // Makes or resizes the off-screen targets for a viewport of `width` x `height`.
  void prepareOffscreen(int width, int height);
  // Makes or resizes one target to `width` x `height`.
  void prepareTarget(OffscreenTarget& target, int width, int height, int unit);

  // Notes this draw's exhaust speed for plumeHull: the fastest speed of each tenth of a
  // simulation second, over the last sixteen tenths.
  void noteVelocity(float step);
  static constexpr int kVelocitySlots = 16;
  static constexpr float kVelocitySlotSeconds = 0.1f;
  double simulatedSeconds_ = 0.0;
  long long slotIndex_[kVelocitySlots] = {};
  float slotFastest_[kVelocitySlots] = {};

  struct UpdateUniforms {
    GLint deltaTime = -1, velocity = -1;
  } updateUniforms_;
  struct RenderUniforms {
    GLint tex = -1, model = -1, cameraPos = -1, viewProj = -1, boost = -1, size = -1,
          shown = -1, viewScale = -1, apparentRange = -1;
  } renderUniforms_;
};
