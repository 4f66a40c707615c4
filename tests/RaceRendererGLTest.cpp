// The race renderer on a real context: rebuilt at another size or quality between frames it
// draws on with its targets at the new size, and with polygons drawn as lines (F3) its
// full-screen passes still cover their targets, so the blur holds no colour from an older
// frame and the boost plume still shows.
#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "ChaseView.h"
#include "RenderFixtures.h"
#include "render/BoostParticle.h"
#include "render/Camera.h"
#include "render/FrameControl.h"
#include "render/Light.h"
#include "render/MeshSceneObject.h"
#include "render/RaceRenderer.h"
#include "support/GLContext.h"

using renderfixtures::TempDir;
using tavo::Scene::ColoredMeshSceneObject;

namespace {

glm::ivec2 textureSize(GLuint texture) {
  GLint width = 0, height = 0;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glBindTexture(GL_TEXTURE_2D, 0);
  return {width, height};
}

// How many pixels of the window's lower-left `width` x `height` are not black.
int litPixels(int width, int height) {
  std::vector<unsigned char> rgba(static_cast<size_t>(width * height * 4));
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  int lit = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] + rgba[i + 1] + rgba[i + 2] > 12 ? 1 : 0;
  return lit;
}

// The renderers here draw into the test window's framebuffer, at its size.
class RaceRendererGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    glGetIntegerv(GL_VIEWPORT, savedViewport_);
    glfwGetFramebufferSize(glfwGetCurrentContext(), &width_, &height_);
    card_ = dir_.write("card.obj", renderfixtures::quadsObj({{-2, -2, 2, 2, 0}}));
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 0);
  }
  void TearDown() override {
    setWireframe(false);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
    glDisable(GL_BLEND);
    GLTest::TearDown();
  }

  TempDir dir_;
  std::string card_;
  int width_ = 0, height_ = 0;
  GLint savedViewport_[4] = {0, 0, 0, 0};
};

TEST_F(RaceRendererGLTest, RebuiltBetweenFramesDrawsAtTheNewSizeWithoutGLErrors) {
  auto camera = chaseview::chaseCamera(16.0f / 9.0f);
  ColoredMeshSceneObject card(card_, glm::mat4(1.0f), "Shader/vbo_vao.vert", "Shader/colorShader.frag", 0.9f,
                              0.1f, 0.1f);
  card.translate({0, 0, 15});
  BoostParticle particles;
  chaseview::placeBehind(particles, *camera);
  particles.velocity = 20.0f;
  particles.boost = 1;
  Light light(glm::vec3(1), glm::vec3(1), glm::vec3(0.1f), glm::vec3(0.3f));
  light.setProjectionMatrix(glm::ortho(-160.0f, 160.0f, -90.0f, 90.0f, -160.0f, 160.0f));
  FrameDescription frame;
  frame.camera = camera.get();
  frame.light = &light;
  frame.objects = {&card};
  frame.particles = &particles;
  frame.frameTime = 1.0f / 60.0f;

  RaceRenderer renderer(width_, height_);
  renderer.render(frame);
  const struct {
    int width, height;
    RenderQuality quality;
  } cases[] = {{1280, 720, RenderQuality::High},
               {800, 600, RenderQuality::Medium},
               {1920, 1080, RenderQuality::Low},
               {960, 540, RenderQuality::High},
               {1280, 720, RenderQuality::Medium}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " quality " +
                 std::to_string(static_cast<int>(c.quality)));
    card.translate({0.5f, 0, 0});
    renderer.rebuild(c.width, c.height, c.quality);
    for (int i = 0; i < 3; ++i) renderer.render(frame);
    EXPECT_EQ(testsupport::drainGLErrors(), "");

    EXPECT_EQ(renderer.width(), c.width);
    EXPECT_EQ(renderer.height(), c.height);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], c.width);
    EXPECT_EQ(viewport[3], c.height);
    if (c.quality == RenderQuality::High) {
      const glm::ivec2 scene = sceneTextureSizeFor(c.width, c.height);
      EXPECT_EQ(renderer.sceneTextureSize(), scene);
      for (GLuint texture : {renderer.sceneColorTexture(), renderer.sceneMotionTexture(),
                             renderer.sceneDepthTexture(), renderer.blurredSceneTexture()})
        EXPECT_EQ(textureSize(texture), scene);
    } else {
      EXPECT_EQ(renderer.sceneColorTexture(), 0u) << "no motion blur, no scene target";
      EXPECT_EQ(renderer.blurredSceneTexture(), 0u);
    }
    if (c.quality == RenderQuality::Low) {
      EXPECT_EQ(renderer.shadowMapTexture(), 0u);
      EXPECT_FALSE(renderer.plumeTargets().fine.texture) << "the exhaust idles at low quality";
    } else {
      EXPECT_EQ(textureSize(renderer.shadowMapTexture()), glm::ivec2(kShadowMapSize, kShadowMapSize));
      const PlumeTargets& plume = renderer.plumeTargets();
      EXPECT_EQ(textureSize(plume.fine.texture), glm::ivec2((c.width + 1) / 2, (c.height + 1) / 2));
      EXPECT_EQ(textureSize(plume.coarse.texture), glm::ivec2((c.width + 3) / 4, (c.height + 3) / 4));
    }
  }
}

// F3 in a moving race: a card moves right for two frames, then, drawn as lines, jumps to the
// far side of the picture. The blurred scene then marks nothing where the card was before the
// switch (an edge-only blur pass would keep that older frame there, for the lines to pick up),
// and the card shows as its outline around the background, not as a filled face.
TEST_F(RaceRendererGLTest, WireframeBlurHoldsNoColourFromBeforeTheSwitch) {
  Camera camera(glm::perspective(glm::radians(60.0f), static_cast<float>(width_) / height_, 0.1f, 500.0f));
  camera.translate({0, 0, 20});
  ColoredMeshSceneObject card(card_, glm::mat4(1.0f), "Shader/vbo_vao.vert", "Shader/colorShader.frag", 0.9f,
                              0.1f, 0.1f);
  card.translate({-6, 0, 0});
  Light light(glm::vec3(1), glm::vec3(1), glm::vec3(0.1f), glm::vec3(0.3f));
  light.setProjectionMatrix(glm::ortho(-160.0f, 160.0f, -90.0f, 90.0f, -160.0f, 160.0f));
  FrameDescription frame;
  frame.camera = &camera;
  frame.light = &light;
  frame.objects = {&card};
  frame.frameTime = 1.0f / 60.0f;
  RaceRenderer renderer(width_, height_);
  renderer.render(frame);
  card.translate({2, 0, 0});
  renderer.render(frame);
  // Where the card stood while it moved, in blurred-scene texels and window pixels.
  auto toScreen = [&](glm::vec3 world, glm::ivec2 size) {
    const glm::vec4 clip = camera.getProjectionMatrix() * camera.getViewMatrix() * glm::vec4(world, 1);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return glm::ivec2(static_cast<int>((ndc.x * 0.5f + 0.5f) * size.x),
                      static_cast<int>((ndc.y * 0.5f + 0.5f) * size.y));
  };
  const glm::ivec2 sceneSize = renderer.sceneTextureSize();
  auto blurredAlphaAt = [&](glm::vec3 world) {
    const glm::ivec2 at = toScreen(world, sceneSize);
    std::vector<float> blurred(static_cast<size_t>(sceneSize.x * sceneSize.y * 4));
    glActiveTexture(GL_TEXTURE0 + renderer.blurredSceneUnit());
    glBindTexture(GL_TEXTURE_2D, renderer.blurredSceneTexture());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, blurred.data());
    return blurred[static_cast<size_t>((at.y * sceneSize.x + at.x) * 4 + 3)];
  };
  const glm::vec3 before = card.getPosition();
  ASSERT_EQ(blurredAlphaAt(before), 1.0f) << "the moving card was blurred while filled";

  setWireframe(true);
  card.translate({10, 0, 0});
  renderer.render(frame);
  card.translate({0.01f, 0, 0});
  renderer.render(frame);
  EXPECT_EQ(blurredAlphaAt(before), 0.0f) << "the blurred scene kept the frame before the switch";

  unsigned char centre[4] = {0, 0, 0, 0};
  const glm::ivec2 middle = toScreen(card.getPosition(), {width_, height_});
  glReadPixels(middle.x, middle.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
  EXPECT_LT(centre[0] + centre[1] + centre[2], 12) << "the card's face is filled";
  const glm::ivec2 corner = toScreen(card.getPosition() + glm::vec3(-2.5f, -2.5f, 0), {width_, height_});
  const glm::ivec2 far = toScreen(card.getPosition() + glm::vec3(2.5f, 2.5f, 0), {width_, height_});
  std::vector<unsigned char> rgba(static_cast<size_t>((far.x - corner.x) * (far.y - corner.y) * 4));
  glReadPixels(corner.x, corner.y, far.x - corner.x, far.y - corner.y, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba.data());
  int red = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) red += rgba[i] > 20 && rgba[i] > 4 * rgba[i + 1] ? 1 : 0;
  EXPECT_GT(red, 20) << "the card's outline is missing";
}

// The boost plume drawn as lines goes through the off-screen targets like a filled one, and its
// overlay still covers the plume's rectangle: most of what the plume shows filled still shows.
TEST_F(RaceRendererGLTest, WireframePlumeStillShows) {
  ASSERT_GE(width_, BoostParticle::kOffscreenMinWidth);
  auto camera = chaseview::chaseCamera(static_cast<float>(width_) / height_);
  BoostParticle particles;
  chaseview::placeBehind(particles, *camera);
  particles.velocity = 20.0f;
  particles.boost = 1;
  FrameDescription frame;
  frame.camera = camera.get();
  frame.particles = &particles;
  frame.frameTime = 1.0f / 60.0f;
  RaceRenderer renderer(width_, height_, RenderQuality::Medium);
  auto plumeAfter = [&](bool lines) {
    setWireframe(lines);
    for (int i = 0; i < 30; ++i) renderer.render(frame);
    setWireframe(false);
    return litPixels(width_, height_);
  };
  const int filled = plumeAfter(false);
  ASSERT_GT(filled, 2000);
  const int asLines = plumeAfter(true);
  EXPECT_GT(asLines * 2, filled) << "filled " << filled << ", as lines " << asLines;
  EXPECT_EQ(testsupport::drainGLErrors(), "");
}

}  // namespace
