// The render targets and the passes of a race frame on a real context: the texture units the
// targets keep, the GL state the shadow pass leaves, shadows and motion blur as they come out
// in pixels, and the per-object previous transform across whole frames.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include "RenderFixtures.h"
#include "app/Application.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshSceneObject.h"
#include "render/RaceRenderer.h"
#include "render/RenderSettings.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "support/GLContext.h"

using renderfixtures::OffscreenTarget;
using renderfixtures::Rgb;
using renderfixtures::TempDir;
using tavo::Scene::ColoredMeshSceneObject;

namespace {

const char* const kLitVertex = "Shader/vbo_vao.vert";
const char* const kColorFragment = "Shader/colorShader.frag";
const int kShot = 600;

// The race's light, with the projection a 1280 x 720 race gives it.
std::unique_ptr<Light> raceLight() {
  auto light = std::make_unique<Light>(glm::vec3(1), glm::vec3(1), glm::vec3(0.1f), glm::vec3(0.3f));
  light->setProjectionMatrix(glm::ortho(-160.0f, 160.0f, -90.0f, 90.0f, -160.0f, 160.0f));
  return light;
}

class RenderTargetsGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    glGetIntegerv(GL_VIEWPORT, savedViewport_);
    if (raceRenderer() == nullptr) setupRenderTargets();
    renderer().rebuild(savedViewport_[2], savedViewport_[3], RenderQuality::High);
    camera_ = std::make_unique<Camera>(glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 500.0f));
    activeCamera = camera_.get();
    cube_ = dir_.write("cube.obj", renderfixtures::cubeObj());
    // A 40 x 40 floor: the quad faces +z and is laid flat to face +y.
    floorMesh_ = dir_.write("floor.obj", renderfixtures::quadsObj({{-20, -20, 20, 20, 0}}));
    glEnable(GL_DEPTH_TEST);
  }
  void TearDown() override {
    activeCamera = nullptr;
    camera_->skyBox = nullptr;
    raceRenderingActive = false;
    drawnObjects = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
    GLTest::TearDown();
  }

  std::unique_ptr<ColoredMeshSceneObject> floor(float grey) {
    auto object = std::make_unique<ColoredMeshSceneObject>(floorMesh_, glm::mat4(1.0f), kLitVertex,
                                                           kColorFragment, grey, grey, grey);
    object->rotate(-90.0f, {1, 0, 0});
    return object;
  }
  std::unique_ptr<ColoredMeshSceneObject> cube(float r, float g, float b) {
    return std::make_unique<ColoredMeshSceneObject>(cube_, glm::mat4(1.0f), kLitVertex, kColorFragment, r, g,
                                                    b);
  }

  // Two race frames over two cards facing the camera from 20 units: `moving` (red) steps 2 units
  // sideways between them, `still` (of colour `stillColour`) stands below it.
  struct CardPair {
    std::unique_ptr<ColoredMeshSceneObject> moving, still;
  };
  CardPair playMovingAndStillCard(glm::vec3 stillColour) {
    camera_->translate({0, 0, 20});
    const std::string card = dir_.write("card.obj", renderfixtures::quadsObj({{-2, -2, 2, 2, 0}}));
    CardPair cards{std::make_unique<ColoredMeshSceneObject>(card, glm::mat4(1.0f), kLitVertex, kColorFragment,
                                                            0.9f, 0.1f, 0.1f),
                   std::make_unique<ColoredMeshSceneObject>(card, glm::mat4(1.0f), kLitVertex, kColorFragment,
                                                            stillColour.r, stillColour.g, stillColour.b)};
    cards.moving->translate({-5, 4, 0});
    cards.still->translate({0, -4, 0});
    renderer().render(frameOf({cards.still.get(), cards.moving.get()}));
    cards.moving->translate({2.0f, 0, 0});
    renderer().render(frameOf({cards.still.get(), cards.moving.get()}));
    return cards;
  }

  static RaceRenderer& renderer() { return *raceRenderer(); }
  int width() const { return renderer().width(); }
  int height() const { return renderer().height(); }

  // A frame through the test's camera and its sky of `objects`, lit by `light` (none when null).
  FrameDescription frameOf(std::vector<tavo::Scene::SceneObject*> objects, Light* light = nullptr,
                           float frameTime = 1.0f / 60.0f) const {
    FrameDescription frame;
    frame.camera = camera_.get();
    frame.sky = camera_->skyBox;
    frame.light = light;
    frame.objects = std::move(objects);
    frame.frameTime = frameTime;
    return frame;
  }

  // A plain draw's pass through the test's camera, lit by `light` and reading the shadow map.
  RenderPass litPass(Light* light) const {
    return describePass(PassKind::Plain, *camera_, light, shadowMapUnits[0], 0.0f);
  }

  // Where a world point lands in a target of `width` x `height`, y from the top.
  glm::ivec2 toPixel(glm::vec3 world, int width, int height) const {
    const glm::vec4 clip = camera_->getProjectionMatrix() * camera_->getViewMatrix() * glm::vec4(world, 1);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * width),
            static_cast<int>((0.5f - ndc.y * 0.5f) * height)};
  }

  TempDir dir_;
  std::string cube_;
  std::string floorMesh_;
  std::unique_ptr<Camera> camera_;
  GLint savedViewport_[4] = {0, 0, 0, 0};
};

int brightness(Rgb c) { return c[0] + c[1] + c[2]; }

GLuint boundFramebuffer() {
  GLint name = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
  return static_cast<GLuint>(name);
}

// Reads the whole shadow map back.
std::vector<float> shadowMapDepths() {
  std::vector<float> depths(static_cast<size_t>(kShadowMapSize * kShadowMapSize));
  glActiveTexture(GL_TEXTURE0 + shadowMapUnits[0]);
  glBindTexture(GL_TEXTURE_2D, raceRenderer()->shadowMapTexture());
  glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
  return depths;
}

// The set-up as the game runs it: one texture (the menu's panel) exists before it. The scene
// target's depth, colour and motion, the blurred scene and the shadow map each keep a unit of
// their own, and no texture made afterwards is handed one of them, even once the driver's units
// have run out.
TEST_F(RenderTargetsGLTest, TargetsKeepReservedUnitsThatNoTextureIsHanded) {
  const std::string image = dir_.file("panel.png");
  ASSERT_TRUE(renderfixtures::writePng(image, 4, 4, renderfixtures::twoBands(4, 4, {9, 9, 9}, {9, 9, 9})));
  nextTextureUnit = 0;
  setReservedTextureUnits({});
  Texture panel(image);
  setupRenderTargets();

  EXPECT_EQ(panel.unit, 0);
  EXPECT_EQ(renderer().sceneDepthUnit(), 1);
  EXPECT_EQ(renderer().sceneColorUnit(), 2);
  EXPECT_EQ(renderer().sceneMotionUnit(), 3);
  EXPECT_EQ(renderer().blurredSceneUnit(), 4);
  EXPECT_EQ(shadowMapUnits[0], 5);
  EXPECT_EQ(renderer().shadowMapUnit(), 5);
  EXPECT_EQ(reservedTextureUnits(), (std::set<int>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLint source = 0, destination = 0;
  glGetIntegerv(GL_BLEND_SRC_RGB, &source);
  glGetIntegerv(GL_BLEND_DST_RGB, &destination);
  EXPECT_EQ(source, GL_SRC_ALPHA);
  EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);

  Texture next(image);
  EXPECT_EQ(next.unit, 6);
  // Past the driver's limit the counter folds back onto units in use; never onto these five.
  for (int unit : {1, 2, 3, 4, 5}) {
    nextTextureUnit = textureUnitLimit() + unit;
    Texture folded(image);
    EXPECT_EQ(reservedTextureUnits().count(folded.unit), 0u) << "handed unit " << folded.unit;
  }
  nextTextureUnit = 7;

  // The shadow map stays bound on its unit as a comparing depth texture.
  GLint bound = 0, compare = 0;
  glActiveTexture(GL_TEXTURE0 + shadowMapUnits[0]);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compare);
  EXPECT_EQ(static_cast<GLuint>(bound), renderer().shadowMapTexture());
  EXPECT_EQ(compare, GL_COMPARE_REF_TO_TEXTURE);
}

// Whatever the objects did, the pass ends on framebuffer 0 with its depth cleared, polygon
// offset off and the window viewport; with no object the map holds the far depth everywhere.
TEST_F(RenderTargetsGLTest, ShadowPassRestoresTheWindowStateAndClearsTheMap) {
  auto light = raceLight();
  camera_->translate({0, 20, 20});
  camera_->rotate(-45.0f, {1, 0, 0});
  auto block = cube(1, 0, 0);
  block->scale({3, 3, 3});

  renderer().renderShadowPass(frameOf({block.get()}, light.get()));
  const std::vector<float> withBlock = shadowMapDepths();
  float nearest = 1.0f;
  for (float depth : withBlock) nearest = std::min(nearest, depth);
  EXPECT_LT(nearest, 1.0f) << "the block wrote no depth";

  // Leave the window's depth written, a small viewport and polygon offset set.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glClear(GL_DEPTH_BUFFER_BIT);
  block->draw(litPass(light.get()));
  glViewport(3, 3, 17, 19);
  renderer().renderShadowPass(frameOf({}, light.get()));
  EXPECT_EQ(boundFramebuffer(), 0u);
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], width());
  EXPECT_EQ(viewport[3], height());
  // The window's depth is the screen pass's to clear: the shadow pass leaves it alone.
  GLfloat windowDepth = 1.0f;
  glReadPixels(width() / 2, height() / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &windowDepth);
  EXPECT_LT(windowDepth, 1.0f);

  const std::vector<float> cleared = shadowMapDepths();
  float nearestCleared = 1.0f;
  for (float depth : cleared) nearestCleared = std::min(nearestCleared, depth);
  EXPECT_FLOAT_EQ(nearestCleared, 1.0f);
}

// A block above a lit floor darkens the floor where the light's ray through the block meets
// it; the rest of the floor is evenly lit (no acne), and a slab hovering just above the floor
// casts a shadow right beside it (the depth bias does not swallow it).
TEST_F(RenderTargetsGLTest, BlockDarkensTheFloorBelowItTowardsTheLight) {
  auto light = raceLight();
  camera_->translate({0, 25, 25});
  camera_->rotate(-45.0f, {1, 0, 0});
  auto ground = floor(0.8f);
  auto floating = cube(0.2f, 0.2f, 0.9f);
  floating->translate({-6, 4, 0});
  auto hovering = cube(0.2f, 0.2f, 0.9f);  // 4 x 0.6 x 8, from 0.25 to 0.85 above the floor
  hovering->scale({2, 0.3f, 4});
  hovering->translate({7, 0.55f, 0});

  renderer().renderShadowPass(frameOf({ground.get(), floating.get(), hovering.get()}, light.get()));
  OffscreenTarget target(kShot, kShot);
  target.clear(0, 0, 0);
  ground->draw(litPass(light.get()));
  floating->draw(litPass(light.get()));
  hovering->draw(litPass(light.get()));

  const glm::vec3 towardsLight = light->getDirection();
  ASSERT_GT(towardsLight.y, 0.3f);
  // Where a point's shadow falls on the floor (y = 0).
  auto shadowOf = [&](glm::vec3 p) { return p - towardsLight * (p.y / towardsLight.y); };
  auto floorPixel = [&](glm::vec3 p) {
    const glm::ivec2 at = toPixel(p, kShot, kShot);
    return target.pixel(at.x, at.y);
  };

  const Rgb lit = floorPixel({0, 0, 12});
  const Rgb shaded = floorPixel(shadowOf({-6, 4, 0}));
  EXPECT_LT(brightness(shaded) * 10, brightness(lit) * 7)
      << "lit " << brightness(lit) << ", under the block " << brightness(shaded);

  // An open stretch of floor is smooth: neighbouring pixels differ by the lighting's gentle
  // gradient only, never by the speckles of a surface shadowing itself.
  const std::vector<Rgb> pixels = target.pixels();
  const glm::ivec2 from = toPixel({-3, 0, -8}, kShot, kShot);
  const glm::ivec2 to = toPixel({3, 0, 8}, kShot, kShot);
  int roughest = 0;
  for (int y = from.y; y < to.y; ++y)
    for (int x = from.x; x < to.x; ++x) {
      const int here = brightness(pixels[static_cast<size_t>(y * kShot + x)]);
      roughest =
          std::max(roughest, std::abs(here - brightness(pixels[static_cast<size_t>(y * kShot + x + 1)])));
      roughest =
          std::max(roughest, std::abs(here - brightness(pixels[static_cast<size_t>((y + 1) * kShot + x)])));
    }
  EXPECT_LE(roughest, 9) << "speckled floor";

  // A slab hovering just above the floor, as the ship hovers over the road, still casts its
  // shadow: the floor just beyond its edge on the side away from the light is dark.
  const glm::vec3 edge = glm::vec3(7, 0, 4) + glm::vec3(0, 0, 0.3f);
  EXPECT_LT(brightness(floorPixel(edge)) * 10, brightness(lit) * 8)
      << "the hovering slab's shadow is missing: " << brightness(floorPixel(edge));
}

// Across two race frames one card moves sideways and one stands still: the moving one is
// smeared along its motion (runs of pixels between its colour and the background at its edges),
// the still one keeps hard edges. Flat cards facing the camera show one even colour when sharp.
TEST_F(RenderTargetsGLTest, MovingObjectSmearsAlongItsMotionStillOneStaysSharp) {
  glClearColor(0, 0, 0, 0);
  const CardPair cards = playMovingAndStillCard({0.9f, 0.1f, 0.1f});
  EXPECT_EQ(drawnObjects, 2);

  const int viewportWidth = width(), viewportHeight = height();
  std::vector<unsigned char> rgba(static_cast<size_t>(viewportWidth * viewportHeight * 4));
  glReadPixels(0, 0, viewportWidth, viewportHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // Along the row through a card's centre: how many pixels lie between the background and the
  // card's own colour (the one at its centre).
  auto mixedAlongRow = [&](glm::vec3 centre) {
    const glm::ivec2 at = toPixel(centre, viewportWidth, viewportHeight);
    const int row = viewportHeight - 1 - at.y;
    auto red = [&](int x) { return int(rgba[static_cast<size_t>((row * viewportWidth + x) * 4)]); };
    const int own = red(at.x);
    int mixed = 0;
    for (int x = 0; x < viewportWidth; ++x)
      if (red(x) > 10 && red(x) < own - 10) ++mixed;
    return mixed;
  };
  EXPECT_GE(mixedAlongRow(cards.moving->getPosition()), 8);
  EXPECT_EQ(mixedAlongRow(cards.still->getPosition()), 0);
}

// What the blur works from, after two race frames: the scene pass's motion texture holds the
// moving card's screen motion (2 units sideways at 20 units from the camera, more than the
// longest blur, so cut to it) and zero on the still card and the background; the blurred scene
// is marked as moved on the moving card only.
TEST_F(RenderTargetsGLTest, MotionTextureHoldsEachPixelsBlurVector) {
  glClearColor(0.3f, 0.6f, 0.9f, 1.0f);  // a clear colour the motion must not take on
  const CardPair cards = playMovingAndStillCard({0.1f, 0.9f, 0.1f});

  const int width = renderer().sceneTextureSize().x, height = renderer().sceneTextureSize().y;
  std::vector<float> motion(static_cast<size_t>(width * height * 2));
  glActiveTexture(GL_TEXTURE0 + renderer().sceneMotionUnit());
  glBindTexture(GL_TEXTURE_2D, renderer().sceneMotionTexture());
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RG, GL_FLOAT, motion.data());
  std::vector<float> blurred(static_cast<size_t>(width * height * 4));
  glActiveTexture(GL_TEXTURE0 + renderer().blurredSceneUnit());
  glBindTexture(GL_TEXTURE_2D, renderer().blurredSceneTexture());
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, blurred.data());
  // Texel index of a world point (rows from the bottom, as the textures store them).
  auto texel = [&](glm::vec3 world) {
    const glm::ivec2 p = toPixel(world, width, height);
    return static_cast<size_t>((height - 1 - p.y) * width + p.x);
  };

  const size_t onMoving = texel(cards.moving->getPosition());
  EXPECT_NEAR(motion[onMoving * 2], 0.04f, 1e-3f);
  EXPECT_NEAR(motion[onMoving * 2 + 1], 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(blurred[onMoving * 4 + 3], 1.0f);
  for (const glm::vec3& at : {cards.still->getPosition(), glm::vec3(6, 6, 0)}) {
    const size_t i = texel(at);
    EXPECT_EQ(motion[i * 2], 0.0f) << "at " << at.x << ", " << at.y;
    EXPECT_EQ(motion[i * 2 + 1], 0.0f) << "at " << at.x << ", " << at.y;
    EXPECT_EQ(blurred[i * 4 + 3], 0.0f) << "at " << at.x << ", " << at.y;
  }
}

// The sky is drawn after the objects that cover it completely and before those that fade into
// it, and the picture is the one the sky drawn first under everything would give: the sky
// around the objects, a near card in its own colour, a card in the far fade and a translucent
// card each mixed with the sky (not with the clear colour) behind them.
TEST_F(RenderTargetsGLTest, SkyFillsTheBackgroundAndShowsThroughFadingAndTranslucentObjects) {
  const std::string card = dir_.write("card.obj", renderfixtures::quadsObj({{-1, -1, 1, 1, 0}}));
  // The sky: a flat white box around the camera, well inside the far plane.
  ColoredMeshSceneObject sky(cube_, glm::mat4(1.0f), "Shader/colorShader.vert",
                             "Shader/worldBackgroundShader.frag", 1, 1, 1);
  sky.scale({200, 200, 200});
  camera_->skyBox = &sky;
  ColoredMeshSceneObject nearCard(card, glm::mat4(1.0f), kLitVertex, kColorFragment, 0.9f, 0.1f, 0.1f);
  nearCard.translate({-6, 0, -20});
  nearCard.scale({2, 2, 1});
  // Halfway through the fade (kFadeStart to kFadeEnd from the camera), beyond the sky box.
  ColoredMeshSceneObject farCard(card, glm::mat4(1.0f), kLitVertex, kColorFragment, 0.1f, 0.9f, 0.1f);
  farCard.translate({0, 0, -(kFadeStart + kFadeEnd) / 2});
  farCard.scale({40, 40, 1});
  ColoredMeshSceneObject glassCard(card, glm::mat4(1.0f), kLitVertex, kColorFragment, 0.1f, 0.1f, 0.9f, 0.5f);
  glassCard.translate({6, 0, -20});
  glassCard.scale({2, 2, 1});
  EXPECT_TRUE(nearCard.isOpaqueFrom(camera_->getPosition()));
  EXPECT_FALSE(farCard.isOpaqueFrom(camera_->getPosition()));
  EXPECT_FALSE(glassCard.isOpaqueFrom(camera_->getPosition()));

  glClearColor(0, 0, 0, 0);
  glEnable(GL_BLEND);
  renderer().renderScreenPass(frameOf({&nearCard, &farCard, &glassCard}));
  const int viewportWidth = width(), viewportHeight = height();
  std::vector<unsigned char> rgba(static_cast<size_t>(viewportWidth * viewportHeight * 4));
  glReadPixels(0, 0, viewportWidth, viewportHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  camera_->skyBox = nullptr;
  auto at = [&](glm::vec3 world) {
    const glm::ivec2 p = toPixel(world, viewportWidth, viewportHeight);
    const size_t i = static_cast<size_t>(((viewportHeight - 1 - p.y) * viewportWidth + p.x) * 4);
    return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
  };

  const Rgb background = at({-10, 10, -30});
  EXPECT_GT(background[0], 150);
  EXPECT_GT(background[2], 150);
  const Rgb opaque = at(nearCard.getPosition());
  EXPECT_GT(opaque[0], 100);
  EXPECT_LT(opaque[1], 60);
  EXPECT_LT(opaque[2], 60);
  const Rgb fading = at(farCard.getPosition());
  EXPECT_GT(fading[0], 50) << "the sky shows through the fade";
  EXPECT_GT(fading[2], 50);
  EXPECT_GT(fading[1], fading[0] + 30) << "the card still shows";
  const Rgb glass = at(glassCard.getPosition());
  EXPECT_GT(glass[0], 50) << "the sky shows through the translucent card";
  EXPECT_GT(glass[2], glass[0] + 30);
  glDisable(GL_BLEND);
}

// An opaque floor running from the camera into the fade is drawn in two parts, the near one
// before the sky: the picture along it is the floor's own colour without a seam up to the fade,
// and beyond it the floor still mixes with the sky.
TEST_F(RenderTargetsGLTest, FloorReachingIntoTheFadeIsWholeAcrossTheCut) {
  ColoredMeshSceneObject sky(cube_, glm::mat4(1.0f), "Shader/colorShader.vert",
                             "Shader/worldBackgroundShader.frag", 1, 1, 1);
  sky.scale({kFarPlane * 0.9f, kFarPlane * 0.9f, kFarPlane * 0.9f});
  camera_->skyBox = &sky;
  // 20 wide, from 5 to 485 units ahead, 5 below the camera.
  auto road = floor(0.5f);
  road->translate({0, -5, -245});
  road->scale({0.5f, 12.0f, 1.0f});
  ASSERT_FALSE(road->isOpaqueFrom(camera_->getPosition()));
  ASSERT_TRUE(road->reachesCloserThan(camera_->getPosition(), 10.0f));

  glClearColor(0, 0, 0, 0);
  glEnable(GL_BLEND);
  renderer().renderScreenPass(frameOf({road.get()}));
  const int w = width(), h = height();
  std::vector<unsigned char> rgba(static_cast<size_t>(w * h * 4));
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  camera_->skyBox = nullptr;
  glDisable(GL_BLEND);
  auto at = [&](glm::ivec2 p) {
    const size_t i = static_cast<size_t>(((h - 1 - p.y) * w + p.x) * 4);
    return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
  };

  // Every row of the middle column from 10 units ahead to just short of the fade.
  const glm::ivec2 nearEnd = toPixel({0, -5, -10}, w, h),
                   fadeStart = toPixel({0, -5, -(kFadeStart - 5)}, w, h);
  ASSERT_GT(nearEnd.y, fadeStart.y + 20);
  const Rgb reference = at(nearEnd);
  EXPECT_LT(reference[0], 200) << "the floor, not the white sky";
  for (int y = fadeStart.y; y <= nearEnd.y; ++y) {
    const Rgb colour = at({nearEnd.x, y});
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(colour[c], reference[c], 12) << "row " << y;
  }
  const Rgb fading = at(toPixel({0, -5, -(kFadeStart + kFadeEnd) / 2}, w, h));
  EXPECT_GT(fading[0], reference[0] + 20) << "the sky shows through the fade";
}

// Long side 320 texels, the short one in the window's proportion.
TEST(SceneTextureSize, FollowsTheWindowsShape) {
  const struct {
    int width, height;
    glm::ivec2 expected;
  } cases[] = {{1280, 720, {320, 180}}, {1920, 1080, {320, 180}}, {720, 1280, {180, 320}},
               {600, 600, {320, 320}},  {5000, 1, {320, 1}},      {1000, 563, {320, 180}},
               {0, 0, {320, 320}}};
  for (const auto& c : cases)
    EXPECT_EQ(sceneTextureSizeFor(c.width, c.height), c.expected) << c.width << " x " << c.height;
}

// prevMVP across whole frames: a new object's first scene-pass draw uploads the identity, and
// an object culled in one frame is blurred in the next from the transform of that culled draw.
TEST_F(RenderTargetsGLTest, PreviousTransformComesFromTheLastScreenPassCulledOrNot) {
  camera_->translate({0, 0, 20});
  auto block = cube(1, 1, 1);
  block->translate({0, 0, 40});  // behind the camera
  // The scene pass's program is the one that turns the transforms into motion.
  const GLuint program = block->motionShader->program;
  auto uploaded = [&] {
    glm::mat4 value(0.0f);
    glGetUniformfv(program, glGetUniformLocation(program, "prevMVP"), glm::value_ptr(value));
    return value;
  };

  renderer().render(frameOf({block.get()}, nullptr, 0.02f));
  EXPECT_EQ(drawnObjects, 0);
  const glm::mat4 culled = block->prevMVP;
  EXPECT_NE(culled, glm::mat4(1.0f));

  camera_->rotate(180.0f, {0, 1, 0});
  renderer().render(frameOf({block.get()}, nullptr, 0.02f));
  EXPECT_EQ(drawnObjects, 1);
  EXPECT_EQ(uploaded(), culled);

  auto fresh = cube(1, 1, 1);
  fresh->translate({0, 0, 30});
  renderer().render(frameOf({fresh.get()}, nullptr, 0.02f));
  EXPECT_EQ(uploaded(), glm::mat4(1.0f));
  const GLuint screen = block->screenShader->program;
  GLint blur = -1;
  glGetUniformiv(screen, glGetUniformLocation(screen, "motionBlurEnabled"), &blur);
  EXPECT_EQ(blur, 1);
}

}  // namespace

// Whether a frame culls is the frame's to say: the function key's switch, which the race copies
// into its frames, does not overrule it. The block stands behind the camera.
TEST_F(RenderTargetsGLTest, TheFrameAloneDecidesWhetherItsPassesCull) {
  camera_->translate({0, 0, 20});
  auto block = cube(1, 1, 1);
  block->translate({0, 0, 40});
  const struct {
    bool frameCulls, switchOn;
    int drawn;
  } cases[] = {{true, true, 0}, {true, false, 0}, {false, true, 1}, {false, false, 1}};
  for (const auto& c : cases) {
    RenderSettings::cullingEnabled = c.switchOn;
    FrameDescription frame = frameOf({block.get()});
    frame.culling = c.frameCulls;
    renderer().render(frame);
    EXPECT_EQ(drawnObjects, c.drawn) << "frame culls " << c.frameCulls << ", switch " << c.switchOn;
  }
  RenderSettings::cullingEnabled = true;
}
