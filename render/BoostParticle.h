#pragma once
// The exhaust behind the player's ship: 5000 particles that live entirely on the GPU. Every
// draw advances them one step with a vertex program whose results are captured by transform
// feedback into a second set of buffers, then draws the state it read as camera-facing sprites
// (points expanded by a geometry stage) sampling a smog texture. The two buffer sets swap roles
// after every draw, so nothing is allocated per frame and nothing travels back to the CPU.
//
// How particles are born, move and look is the business of the four shader files under
// Shader/particle/boost/: `velocity` sets how fast (and so how far) the exhaust streams,
// `boost` switches between the thin trail and the boost plume.
#include <GL/glew.h>

#include "render/SceneObject.h"

struct Shader;
class Texture;

class BoostParticle : public tavo::Scene::SceneObject {
 public:
  static constexpr int kParticleCount = 5000;
  // How many of them are drawn as sprites: the first eighth idling (a thin trail), the first
  // half boosting (the plume). All of them keep moving, so a particle that starts to show is
  // already somewhere along its life. Every point handed to the geometry stage costs its run
  // on the CPU, even one that draws nothing.
  static constexpr int kIdleSprites = kParticleCount / 8;
  static constexpr int kBoostSprites = kParticleCount / 2;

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

  // While boosting with blending on, the sprites are drawn into this off-screen target at half
  // the caller's viewport in each direction, then laid over the picture in one pass: the soft
  // plume looks the same, and its thousands of overlapping sprites cost a quarter of the fill.
  // Made on the first such draw, remade when the viewport's size changes. Viewports narrower
  // than kOffscreenMinWidth draw the plume straight.
  static constexpr int kOffscreenMinWidth = 640;
  GLuint offscreenFramebuffer = 0;
  GLuint offscreenTexture = 0;
  int offscreenWidth = 0, offscreenHeight = 0;
  GLuint compositeVertexArray = 0;
  Shader* compositeShader = nullptr;

 private:
  void drawSprites();
  // Makes or resizes the off-screen target for a viewport of `width` x `height`.
  void prepareOffscreen(int width, int height);

  struct UpdateUniforms {
    GLint deltaTime = -1, velocity = -1;
  } updateUniforms_;
  struct RenderUniforms {
    GLint tex = -1, model = -1, cameraPos = -1, viewProj = -1, boost = -1, size = -1,
          shown = -1;
  } renderUniforms_;
};
