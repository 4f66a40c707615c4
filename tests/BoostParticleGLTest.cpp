// The boost exhaust on a real context: the step runs on the GPU through transform feedback
// (read back here), every draw shows the state before its step, the look changes from a thin
// trail to a bright plume with the boost, and a particle system gives back all it made.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <vector>

#include "ChaseView.h"
#include "RenderFixtures.h"
#include "render/BoostParticle.h"
#include "render/Camera.h"
#include "render/MeshSceneObject.h"
#include "render/RaceRenderer.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "support/GLContext.h"

using renderfixtures::OffscreenTarget;
using renderfixtures::Rgb;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kCount = BoostParticle::kParticleCount;

std::vector<float> readBuffer(GLuint buffer, size_t floats) {
  std::vector<float> values(floats);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(floats * sizeof(float)), values.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return values;
}

// The race's view of the ship standing at the origin: the chase camera 4 above and 10 behind,
// looking along the ship's +z, and the particle system placed behind the ship as the vehicle
// places it every frame.
class BoostParticleGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    camera_ = chaseview::chaseCamera(static_cast<float>(kWidth) / kHeight);
    viewer_ = camera_.get();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  void TearDown() override {
    glDisable(GL_BLEND);
    GLTest::TearDown();
  }

  void place(BoostParticle& particles) const { chaseview::placeBehind(particles, *camera_); }

  // A plain pass through the camera the particles are seen from, kFrameTime long.
  RenderPass pass() const { return describePass(PassKind::Plain, *viewer_, nullptr, 0, kFrameTime); }

  // What one frame shows over a black background.
  std::vector<Rgb> frame(BoostParticle& particles, OffscreenTarget& target) const {
    target.clear(0, 0, 0);
    particles.draw(pass());
    return target.pixels();
  }

  static constexpr float kFrameTime = 1.0f / 30.0f;
  std::unique_ptr<Camera> camera_;
  // The chase camera unless a test looks from elsewhere.
  Camera* viewer_ = nullptr;
};

struct Coverage {
  int pixels = 0;   // pixels the exhaust touched
  int glowing = 0;  // pixels near white or yellow (r + g + b above 550)
  int columns = 0;  // picture columns it reaches
};

Coverage measure(const std::vector<Rgb>& pixels) {
  Coverage c;
  std::vector<bool> columnTouched(kWidth, false);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Rgb& p = pixels[static_cast<size_t>(y * kWidth + x)];
      const int b = p[0] + p[1] + p[2];
      if (b < 12) continue;
      ++c.pixels;
      if (b > 550) ++c.glowing;
      columnTouched[static_cast<size_t>(x)] = true;
    }
  for (bool touched : columnTouched) c.columns += touched ? 1 : 0;
  return c;
}

// The first draw shows the particles as they were made (none born yet, so nothing); its step
// has meanwhile written born particles into the other set, which the next draw shows.
TEST_F(BoostParticleGLTest, FirstFrameShowsTheInitialStateAndTheStepAdvancesTheOtherSet) {
  OffscreenTarget target(kWidth, kHeight);
  BoostParticle particles;
  particles.velocity = 6.0f;
  place(particles);
  const GLuint firstSet[3] = {particles.currentBuffers[0], particles.currentBuffers[1],
                              particles.currentBuffers[2]};
  const std::vector<float> initialPositions = readBuffer(firstSet[0], 3 * kCount);

  EXPECT_EQ(measure(frame(particles, target)).pixels, 0);
  // The sets swapped: the one just written is read next.
  EXPECT_NE(particles.currentBuffers[0], firstSet[0]);
  EXPECT_EQ(particles.otherBuffers[0], firstSet[0]);
  EXPECT_EQ(readBuffer(firstSet[0], 3 * kCount), initialPositions) << "the read set was written";
  EXPECT_EQ(readBuffer(firstSet[2], kCount), std::vector<float>(kCount, -1.0f));

  const std::vector<float> born = readBuffer(particles.currentBuffers[2], kCount);
  const std::vector<float> bornAt = readBuffer(particles.currentBuffers[0], 3 * kCount);
  const std::vector<float> heading = readBuffer(particles.currentBuffers[1], 3 * kCount);
  for (int i = 0; i < kCount; ++i) {
    ASSERT_GT(born[i], 0.0f) << i;
    ASSERT_LE(born[i], 1.0f) << i;
  }

  // The second step moves every particle along its direction by the step, twice the frame
  // time, and shortens its life (or gives it a new one).
  EXPECT_GT(measure(frame(particles, target)).pixels, 0);
  const std::vector<float> older = readBuffer(particles.currentBuffers[2], kCount);
  const std::vector<float> moved = readBuffer(particles.currentBuffers[0], 3 * kCount);
  const float step = 2.0f * kFrameTime;
  int followed = 0;
  for (int i = 0; i < kCount; ++i) {
    if (older[i] > born[i]) continue;  // born again this step
    ++followed;
    for (int axis = 0; axis < 3; ++axis) {
      const size_t k = static_cast<size_t>(i * 3 + axis);
      ASSERT_NEAR(moved[k], bornAt[k] + heading[k] * step, 1e-3f) << i;
    }
  }
  EXPECT_GT(followed, kCount / 2);
}

// Seen from the side, idling the exhaust is a thin, faint trail; boosting it is a plume that
// covers far more of the picture, brighter, and longer the faster it streams; switched off
// (velocity 0) it shows nothing. A hundred frames raise no GL error.
TEST_F(BoostParticleGLTest, ThinTrailIdlingBrightLongPlumeBoosting) {
  OffscreenTarget target(kWidth, kHeight);
  BoostParticle particles;
  place(particles);
  // Placed behind the ship as the chase camera sees it, then looked at from 25 to the right
  // with an ordinary projection: the exhaust streams from right to left across the picture.
  Camera side(glm::perspective(glm::radians(50.0f), static_cast<float>(kWidth) / kHeight, 0.1f, 500.0f));
  side.translate({25, 1, -10});
  side.rotate(90.0f, {0, 1, 0});
  viewer_ = &side;
  auto settle = [&](float velocity, int boost) {
    particles.velocity = velocity;
    particles.boost = boost;
    std::vector<Rgb> last;
    for (int i = 0; i < 25; ++i) last = frame(particles, target);
    return measure(last);
  };

  const Coverage idle = settle(5.0f, 0);
  const Coverage slow = settle(10.0f, 1);
  const Coverage fast = settle(20.0f, 1);
  const Coverage off = settle(0.0f, 0);
  const Coverage restarted = settle(6.0f, 0);
  EXPECT_EQ(testsupport::drainGLErrors(), "");

  EXPECT_GT(idle.pixels, 20);
  EXPECT_LT(idle.pixels, kWidth * kHeight / 40) << "idle trail should be thin";
  EXPECT_GT(slow.pixels, 4 * idle.pixels);
  EXPECT_GT(fast.pixels, slow.pixels);
  EXPECT_GT(fast.columns, slow.columns * 1.3) << "faster exhaust reaches further";
  EXPECT_GT(slow.columns, idle.columns);
  EXPECT_EQ(idle.glowing, 0);
  // The hot core is a few pixels of this small picture: a fifth of the particles draw it.
  EXPECT_GT(slow.glowing, 4);
  EXPECT_EQ(off.pixels, 0);
  EXPECT_GT(restarted.pixels, 20);
}

// Everything a particle system creates is gone once it is destroyed, race after race; the
// plume's off-screen targets, which a boosting draw through a race renderer makes, go with the
// renderer.
TEST_F(BoostParticleGLTest, DestroyedParticlesLeaveNoGLObjectBehind) {
  auto renderer = std::make_unique<RaceRenderer>(1280, 720, RenderQuality::High);
  GLuint framebuffers[2] = {0, 0}, targetTextures[2] = {0, 0}, compositeVertexArray = 0, compositeProgram = 0;
  for (int race = 0; race < 20; ++race) {
    auto particles = std::make_unique<BoostParticle>();
    place(*particles);
    particles->draw(pass());
    // A boosting draw into a picture of a race's size makes the off-screen targets of the plume.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, 1280, 720);
    particles->boost = 1;
    FrameDescription frame;
    frame.camera = camera_.get();
    frame.particles = particles.get();
    frame.frameTime = 1.0f / 30.0f;
    renderer->renderParticles(frame);
    glDisable(GL_DEPTH_TEST);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    const PlumeTargets& plume = renderer->plumeTargets();
    ASSERT_NE(plume.compositeShader, nullptr);
    ASSERT_NE(plume.fine.texture.id(), 0u);
    ASSERT_NE(plume.coarse.texture.id(), 0u);
    if (race > 0) {
      EXPECT_EQ(plume.fine.framebuffer.id(), framebuffers[0]) << "the targets are made once";
    }
    framebuffers[0] = plume.fine.framebuffer;
    framebuffers[1] = plume.coarse.framebuffer;
    targetTextures[0] = plume.fine.texture;
    targetTextures[1] = plume.coarse.texture;
    compositeVertexArray = plume.compositeVertexArray;
    compositeProgram = plume.compositeShader->program;
    const GLuint vertexArrays[2] = {particles->currentVertexArray, particles->otherVertexArray};
    std::vector<GLuint> buffers(particles->currentBuffers, particles->currentBuffers + 3);
    buffers.insert(buffers.end(), particles->otherBuffers, particles->otherBuffers + 3);
    const GLuint programs[2] = {particles->updateProgram, particles->renderShader->program};
    const GLuint stages[3] = {particles->updateShader, particles->renderShader->vertexShader,
                              particles->renderShader->fragmentShader};
    const GLuint texture = particles->spriteTexture->id;
    particles.reset();

    for (GLuint name : vertexArrays) EXPECT_FALSE(glIsVertexArray(name)) << name;
    for (GLuint name : buffers) EXPECT_FALSE(glIsBuffer(name)) << name;
    for (GLuint name : programs) EXPECT_FALSE(glIsProgram(name)) << name;
    for (GLuint name : stages) EXPECT_FALSE(glIsShader(name)) << name;
    EXPECT_FALSE(glIsTexture(texture));
    for (GLuint name : framebuffers) EXPECT_TRUE(glIsFramebuffer(name)) << name << " went with the particles";
  }
  renderer.reset();
  for (GLuint name : framebuffers) EXPECT_FALSE(glIsFramebuffer(name)) << name;
  for (GLuint name : targetTextures) EXPECT_FALSE(glIsTexture(name)) << name;
  EXPECT_FALSE(glIsVertexArray(compositeVertexArray));
  EXPECT_FALSE(glIsProgram(compositeProgram));
}

// The corners of the box between `low` and `high` in the order hullScreenBounds takes them.
void boxCorners(glm::vec3 low, glm::vec3 high, glm::vec3 (&corners)[8]) {
  for (int i = 0; i < 8; ++i)
    corners[i] = glm::vec3((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z);
}

// Seen from the origin down -z with a 90 degree view, a box's screen bounds are those of its
// part inside the view: cut at the sides, empty behind the eye, the whole picture around it.
TEST(HullScreenBoundsTest, BoundsOfTheVisiblePart) {
  const glm::mat4 projection = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 100.0f);
  const struct {
    const char* what;
    glm::vec3 low, high;
    glm::vec4 bounds;
  } cases[] = {
      {"ahead", {-1, -1, -5}, {1, 1, -3}, {-1.0f / 3, -1.0f / 3, 1.0f / 3, 1.0f / 3}},
      {"partly right of the view", {2, -1, -5}, {10, 1, -3}, {0.4f, -1.0f / 3, 1.0f, 1.0f / 3}},
      // Below the eye and through its plane: only from 2 ahead on does it lie inside the
      // view, where x stays within half the width.
      {"below, reaching past the eye", {-1, -3, -10}, {1, -2, 5}, {-0.5f, -1.0f, 0.5f, -0.2f}},
      {"around the eye", {-1, -1, -1}, {1, 1, 1}, {-1, -1, 1, 1}},
  };
  for (const auto& c : cases) {
    glm::vec3 corners[8];
    boxCorners(c.low, c.high, corners);
    const glm::vec4 bounds = hullScreenBounds(projection, corners);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(bounds[k], c.bounds[k], 1e-4f) << c.what << " " << k;
  }
  glm::vec3 behind[8];
  boxCorners({-1, -1, 1}, {1, 1, 2}, behind);
  const glm::vec4 none = hullScreenBounds(projection, behind);
  EXPECT_GT(none.x, none.z);
  boxCorners({5, -1, -3}, {6, 1, -2}, behind);  // ahead, but wholly right of the view
  const glm::vec4 aside = hullScreenBounds(projection, behind);
  EXPECT_GT(aside.x, aside.z);
}

// Whether `point` lies inside the convex solid with box-ordered `corners` (within `slack`).
bool insideHull(const glm::vec3 (&corners)[8], const glm::vec3& point, float slack) {
  static const int kFaces[6][3] = {{0, 2, 4}, {1, 3, 5}, {0, 1, 4}, {2, 3, 6}, {0, 1, 2}, {4, 5, 6}};
  glm::vec3 centre(0.0f);
  for (const glm::vec3& c : corners) centre += c / 8.0f;
  for (const auto& face : kFaces) {
    glm::vec3 normal =
        glm::normalize(glm::cross(corners[face[1]] - corners[face[0]], corners[face[2]] - corners[face[0]]));
    if (glm::dot(normal, centre - corners[face[0]]) > 0.0f) normal = -normal;
    if (glm::dot(normal, point - corners[face[0]]) > slack) return false;
  }
  return true;
}

// However the exhaust speed changes (faster, slower, off and on, idling between boosts),
// every living particle lies inside the solid the plume is bounded by, whose screen bounds
// decide what of the plume is drawn.
TEST_F(BoostParticleGLTest, EveryLivingParticleLiesInsideThePlumeBounds) {
  BoostParticle particles;
  place(particles);
  const struct {
    float velocity;
    int frames;
  } stretches[] = {{20, 45}, {10, 6}, {5, 20}, {15, 3}, {0, 10}, {10, 30}, {6, 50}, {20, 2}, {5, 5}};
  int checked = 0;
  for (const auto& stretch : stretches) {
    particles.velocity = stretch.velocity;
    particles.boost = stretch.velocity >= 10 ? 1 : 0;
    for (int i = 0; i < stretch.frames; ++i) {
      particles.draw(pass());
      // What the next draw shows: born at the speeds noted up to now.
      glm::vec3 hull[8];
      particles.plumeHull(hull, 0.0f);
      const std::vector<float> position = readBuffer(particles.currentBuffers[0], 3 * kCount);
      const std::vector<float> life = readBuffer(particles.currentBuffers[2], kCount);
      for (int p = 0; p < kCount; ++p) {
        if (life[p] <= 0.0f) continue;
        const glm::vec3 at(position[p * 3], position[p * 3 + 1], position[p * 3 + 2]);
        ++checked;
        ASSERT_TRUE(insideHull(hull, at, 1e-3f)) << "particle " << p << " at " << at.x << " " << at.y << " "
                                                 << at.z << " speed " << stretch.velocity;
      }
    }
  }
  EXPECT_GT(checked, 100000);
  EXPECT_EQ(testsupport::drainGLErrors(), "");
}

}  // namespace
