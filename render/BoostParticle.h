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
#include <memory>

#include "render/GlObject.h"
#include "render/SceneObject.h"

struct Shader;
class Texture;

// The smallest rectangle of the picture, in normalized device coordinates (x0, y0, x1, y1),
// holding all of a convex six-faced solid that lies inside the view volume seen through
// `clipFromHull` (its depth range aside: only what lies in front of the eye counts); x0 > x1
// when none of it does. The solid's corners are ordered as a box's: corner i lies on the low
// or high side in x as bit 0 of i says, in y as bit 1, in z as bit 2.
glm::vec4 hullScreenBounds(const glm::mat4& clipFromHull, const glm::vec3 (&hull)[8]);

// What a particle draw sees of its frame: the camera's matrices and position, and the frame time
// (seconds) that one step advances the particles by twice.
struct ParticleView {
  glm::mat4 projection{1.0f};
  glm::mat4 viewProjection{1.0f};
  glm::vec3 cameraPosition{0.0f};
  float frameTime = 0.0f;
  // Draw the thin idle trail even while boosting (the cheapest picture).
  bool idleOnly = false;
};

// The boost plume's off-screen targets and the program that lays them over the picture, owned
// by whoever draws the race (render/RaceRenderer.h) and lent to each particle draw. Sprites
// that look small (the hot core at the nozzles) go to a target at half the picture's size in
// each direction; big soft puffs near the camera to one at a quarter, where they cost a
// sixteenth of their fill. Made on the first boosting draw, remade when the picture's size
// changes; released with their owner.
struct PlumeTargets {
  struct Target {
    GlFramebuffer framebuffer;
    GlTexture texture;
    int width = 0, height = 0;
  };
  Target fine, coarse;
  GlVertexArray compositeVertexArray;
  std::unique_ptr<Shader> compositeShader;
  // The units the two targets are read on while compositing; taken on first use.
  int fineUnit = -1, coarseUnit = -1;

  PlumeTargets();
  ~PlumeTargets();
  PlumeTargets(PlumeTargets&&) noexcept;
  PlumeTargets& operator=(PlumeTargets&&) noexcept;
  // Makes or resizes the targets for a picture of `width` x `height`.
  void prepare(int width, int height);
};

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
  // Every GL object the particles own goes with them: programs, stage, vertex arrays, buffers
  // and the sprite texture.
  ~BoostParticle() override;
  BoostParticle(const BoostParticle&) = delete;
  BoostParticle& operator=(const BoostParticle&) = delete;

  // Advances the particles by twice the view's frame time and draws the state they had before the
  // step, with the blending and depth state as the caller left them. With `plume` given, a
  // boosting draw with blending on into a picture at least kOffscreenMinWidth wide goes
  // through those off-screen targets; otherwise every sprite is drawn straight.
  void draw(const ParticleView& view, PlumeTargets* plume);
  // draw through the pass's camera with its frame time, every sprite straight onto the picture;
  // nothing without a camera.
  using tavo::Scene::SceneObject::draw;
  void draw(const RenderPass& pass) override;

  // Exhaust speed: 5 at idle, 6 at the start of a race, 10, 15 or 20 while boosting.
  float velocity = 5.0f;
  // 1 while the ship boosts, else 0.
  int boost = 0;
  // Sprite size factor; 1.
  float size = 1.0f;

  // The vertex array and buffers (position, direction, lifetime) read by the next draw, and
  // the set it writes.
  GlVertexArray currentVertexArray;
  GlVertexArray otherVertexArray;
  GlBuffer currentBuffers[3];
  GlBuffer otherBuffers[3];

  GlProgram updateProgram;
  GlShaderStage updateShader;
  std::unique_ptr<Texture> spriteTexture;
  std::unique_ptr<Shader> renderShader;

  // While boosting with blending on, the sprites are drawn off-screen (PlumeTargets) and laid
  // over the picture in one pass: the soft plume looks the same, and its overlapping sprites
  // cost a fraction of the fill. Sprites whose apparent size (half-size over distance) is at
  // least kCoarseFrom go to the coarse target. Only the part of the picture the plume can reach
  // (plumeScreenBounds) is cleared and laid over. Pictures narrower than kOffscreenMinWidth
  // draw the plume straight.
  static constexpr int kOffscreenMinWidth = 640;
  static constexpr float kCoarseFrom = 0.06f;

  // A solid in the system's own units (corners as hullScreenBounds takes them) holding every
  // point within `margin` of a living particle's centre: it widens from the nozzles back as
  // far as the fastest exhaust of the last kLifeSeconds can have streamed.
  void plumeHull(glm::vec3 (&hull)[8], float margin) const;
  // The part of the picture the plume can cover, seen through `viewProjection`, as
  // normalized device coordinates (x0, y0, x1, y1); x0 > x1 when it cannot show at all.
  // Only that rectangle of the off-screen targets is cleared and laid over the picture.
  glm::vec4 plumeScreenBounds(const glm::mat4& viewProjection) const;

 private:
  // Draws the boost plume through `plume` onto the caller's `viewport`, with the sprites'
  // program in use.
  void drawPlumeOffscreen(const GLint (&viewport)[4], const glm::mat4& viewProjection, PlumeTargets& plume);
  // How many particles this draw shows as sprites: the first ones.
  int shownSprites() const { return shownBoost_ == 0 ? kIdleSprites : kBoostSprites; }
  // Makes the sprites' program current with this draw's texture and uniforms.
  void useSprites(const ParticleView& view);
  // Draws the sprites whose apparent size lies in [smallest, largest) from the particle set
  // bound for the step, through the sprites' program.
  void drawSprites(float smallest, float largest);
  // The boost look of the draw under way (boost, or 0 for an idle-only view).
  int shownBoost_ = 0;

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
    GLint tex = -1, model = -1, cameraPos = -1, viewProj = -1, boost = -1, size = -1, shown = -1,
          viewScale = -1, apparentRange = -1;
  } renderUniforms_;
};
