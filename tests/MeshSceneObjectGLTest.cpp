// Mesh scene objects drawn for real into an off-screen target and read back, and the render
// state that selects the passes: culling and counting, the previous-frame transform for motion
// blur, the shadow uniforms and the shadow pass.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <string>

#include "RenderFixtures.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/Mesh.h"
#include "render/MeshSceneObject.h"
#include "render/RaceRenderer.h"
#include "render/RenderSettings.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "support/GLContext.h"

using renderfixtures::OffscreenTarget;
using renderfixtures::Quad;
using renderfixtures::Rgb;
using renderfixtures::TempDir;
using tavo::Scene::ColoredMeshSceneObject;
using tavo::Scene::MeshSceneObject;
using tavo::Scene::TexturedMeshSceneObject;

namespace {

const char* const kLitVertex = "Shader/vbo_vao.vert";
const char* const kTexturedFragment = "Shader/vbo_vao.frag";
const char* const kColorFragment = "Shader/colorShader.frag";

// A 64 x 64 target seen by a camera at (0, 0, 10) looking down -z, with the render state of
// the title menu (no race, no light). The shadow map's unit is reserved as the render set-up
// does, so no colour texture ever shares it.
class MeshSceneObjectGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    if (reservedTextureUnits().count(shadowMapUnits[0]) == 0) shadowMapUnits[0] = reserveTextureUnit();
    camera_ = std::make_unique<Camera>(glm::perspective(glm::radians(45.0f), 1.0f, 0.1f, 500.0f));
    camera_->translate({0, 0, 10});
    activeCamera = camera_.get();
    cube_ = dir_.write("cube.obj", renderfixtures::cubeObj());
    glEnable(GL_DEPTH_TEST);
  }
  void TearDown() override {
    glDisable(GL_DEPTH_TEST);
    activeCamera = nullptr;
    raceRenderingActive = false;
    drawnObjects = 0;
    RenderSettings::cullingEnabled = true;
    GLTest::TearDown();
  }

  std::string bandsImage(const std::string& name, Rgb top, Rgb bottom) {
    const std::string path = dir_.file(name);
    EXPECT_TRUE(renderfixtures::writePng(path, 8, 8, renderfixtures::twoBands(8, 8, top, bottom)));
    return path;
  }

  TempDir dir_;
  std::string cube_;
  std::unique_ptr<Camera> camera_;
};

// Which colour shows, whatever light direction an earlier draw left in the shared program.
bool isReddish(Rgb c) { return c[0] > 60 && c[1] < 40 && c[2] < 40; }
bool isBluish(Rgb c) { return c[2] > 60 && c[0] < 40 && c[1] < 40; }
const Rgb kClear = {0, 51, 0};  // glClearColor(0, 0.2, 0)

glm::mat4 uniformMat4(GLuint program, const char* name) {
  glm::mat4 value(0.0f);
  glGetUniformfv(program, glGetUniformLocation(program, name), glm::value_ptr(value));
  return value;
}

GLint uniformInt(GLuint program, const char* name) {
  GLint value = -1;
  glGetUniformiv(program, glGetUniformLocation(program, name), &value);
  return value;
}

GLuint currentProgram() {
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  return static_cast<GLuint>(program);
}

void expectMatrixNear(const glm::mat4& actual, const glm::mat4& expected) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], 1e-4f) << c << "," << r;
}

TEST_F(MeshSceneObjectGLTest, ColouredCubeShowsItsColourUntilHidden) {
  OffscreenTarget target(64, 64);
  ASSERT_TRUE(target.complete());
  ColoredMeshSceneObject cube(cube_, glm::mat4(1.0f), kLitVertex, kColorFragment, 1, 0, 0);

  target.clear(0, 0.2f, 0);
  cube.draw();
  EXPECT_TRUE(isReddish(target.pixel(32, 32))) << int(target.pixel(32, 32)[0]);
  EXPECT_EQ(target.pixel(1, 1), kClear);

  cube.hide();
  target.clear(0, 0.2f, 0);
  cube.draw();
  EXPECT_EQ(target.pixel(32, 32), kClear);

  cube.show();
  target.clear(0, 0.2f, 0);
  cube.draw();
  EXPECT_TRUE(isReddish(target.pixel(32, 32)));
}

TEST_F(MeshSceneObjectGLTest, TexturedQuadShowsItsImageUpright) {
  OffscreenTarget target(64, 64);
  const std::string quad = dir_.write("quad.obj", renderfixtures::quadsObj({{-2, -2, 2, 2, 0}}));
  TexturedMeshSceneObject object(quad, glm::mat4(1.0f), kLitVertex, kTexturedFragment,
                                 bandsImage("upright.png", {255, 0, 0}, {0, 0, 255}));

  target.clear(0, 0.2f, 0);
  object.draw();
  EXPECT_EQ(currentProgram(), object.shader->program);
  EXPECT_EQ(uniformInt(object.shader->program, "color_texture"), object.texture->unit);
  EXPECT_TRUE(isReddish(target.pixel(32, 22))) << "top of the quad shows the image's top";
  EXPECT_TRUE(isBluish(target.pixel(32, 42))) << "bottom of the quad shows the image's bottom";
}

// Every program pair the game draws meshes with builds, draws without a GL error and shows
// what it is for: the sky and the panel their texture as painted, the menu text its colour.
TEST_F(MeshSceneObjectGLTest, EveryMeshProgramPairDrawsItsSurface) {
  OffscreenTarget target(64, 64);
  const std::string quad = dir_.write("pair.obj", renderfixtures::quadsObj({{-2, -2, 2, 2, 0}}));
  const std::string image = bandsImage("pair.png", {200, 120, 40}, {200, 120, 40});
  const Rgb painted = {200, 120, 40};
  const struct {
    const char* vertex;
    const char* fragment;
    bool textured;
    bool exact;  // unlit: the pixel is exactly the texture or colour
  } pairs[] = {
      {kLitVertex, kTexturedFragment, true, false},
      {kLitVertex, kColorFragment, false, false},
      {kLitVertex, "Shader/worldBackgroundShader.frag", true, true},
      {kLitVertex, "Shader/portalShader.frag", true, false},
      {"Shader/colorShader.vert", "Shader/worldBackgroundShader.frag", false, false},
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(std::string(pair.vertex) + " + " + pair.fragment);
    std::unique_ptr<MeshSceneObject> object;
    if (pair.textured)
      object =
          std::make_unique<TexturedMeshSceneObject>(quad, glm::mat4(1.0f), pair.vertex, pair.fragment, image);
    else
      object = std::make_unique<ColoredMeshSceneObject>(quad, glm::mat4(1.0f), pair.vertex, pair.fragment,
                                                        200 / 255.0f, 120 / 255.0f, 40 / 255.0f);
    target.clear(0, 0.2f, 0);
    object->draw();
    EXPECT_EQ(testsupport::drainGLErrors(), "");
    const Rgb pixel = target.pixel(32, 32);
    if (pair.exact) {
      EXPECT_EQ(pixel, painted);
    } else {
      // Shaded, but still the same hue: red above green above blue.
      EXPECT_GT(pixel[0], pixel[1]) << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
      EXPECT_GT(pixel[1], pixel[2]);
      EXPECT_GT(pixel[0], 60);
    }
  }
}

// Past the driver's unit limit textures share units; each draw binds its own texture first, so
// two objects on one unit still show their own images.
TEST_F(MeshSceneObjectGLTest, TexturesSharingAUnitEachShowTheirOwnImage) {
  OffscreenTarget target(64, 64);
  const int savedNext = nextTextureUnit;
  const std::string quad = dir_.write("shared.obj", renderfixtures::quadsObj({{-2, -2, 2, 2, 0}}));
  const int sharedUnitCounter = 2 * textureUnitLimit() + 7;
  nextTextureUnit = sharedUnitCounter;
  TexturedMeshSceneObject red(quad, glm::mat4(1.0f), kLitVertex, kTexturedFragment,
                              bandsImage("sharedRed.png", {255, 0, 0}, {255, 0, 0}));
  nextTextureUnit = sharedUnitCounter;
  TexturedMeshSceneObject blue(quad, glm::mat4(1.0f), kLitVertex, kTexturedFragment,
                               bandsImage("sharedBlue.png", {0, 0, 255}, {0, 0, 255}));
  nextTextureUnit = savedNext;
  ASSERT_EQ(red.texture->unit, blue.texture->unit);

  red.translate({-3, 0, 0});
  blue.translate({3, 0, 0});
  target.clear(0, 0.2f, 0);
  red.draw();
  blue.draw();
  EXPECT_TRUE(isReddish(target.pixel(14, 32)));
  EXPECT_TRUE(isBluish(target.pixel(50, 32)));
}

TEST_F(MeshSceneObjectGLTest, SubMeshesAreDrawnInFileOrder) {
  OffscreenTarget target(64, 64);
  // Two overlapping quads; the first samples the image's red top, the second its blue bottom.
  const Quad left{-2, -1, 0.5f, 1, 0, 0.2f, 0.6f, 0.8f, 0.9f};
  const Quad right{-0.5f, -1, 2, 1, 0, 0.2f, 0.1f, 0.8f, 0.4f};
  const std::string image = bandsImage("order.png", {255, 0, 0}, {0, 0, 255});
  const std::string redFirst = dir_.write("redFirst.obj", renderfixtures::quadsObj({left, right}));
  const std::string blueFirst = dir_.write("blueFirst.obj", renderfixtures::quadsObj({right, left}));
  TexturedMeshSceneObject a(redFirst, glm::mat4(1.0f), kLitVertex, kTexturedFragment, image);
  TexturedMeshSceneObject b(blueFirst, glm::mat4(1.0f), kLitVertex, kTexturedFragment, image);

  glDisable(GL_DEPTH_TEST);  // the later sub-mesh covers the earlier one where they overlap
  target.clear(0, 0.2f, 0);
  a.draw();
  EXPECT_TRUE(isReddish(target.pixel(20, 32)));
  EXPECT_TRUE(isBluish(target.pixel(44, 32)));
  EXPECT_TRUE(isBluish(target.pixel(32, 32)));

  target.clear(0, 0.2f, 0);
  b.draw();
  EXPECT_TRUE(isReddish(target.pixel(20, 32)));
  EXPECT_TRUE(isBluish(target.pixel(44, 32)));
  EXPECT_TRUE(isReddish(target.pixel(32, 32)));
}

TEST_F(MeshSceneObjectGLTest, MenuDrawHasNoBlurNoCountAndNoShadow) {
  OffscreenTarget target(64, 64);
  ColoredMeshSceneObject cube(cube_, glm::mat4(1.0f), kLitVertex, kColorFragment, 1, 1, 1);
  const GLuint program = cube.shader->program;
  cube.draw();
  EXPECT_EQ(drawnObjects, 0);
  EXPECT_EQ(currentProgram(), program);
  // The plain program has no blur compiled in at all.
  EXPECT_EQ(glGetUniformLocation(program, "motionBlurEnabled"), -1);
  EXPECT_NE(cube.screenShader, cube.shader);
  EXPECT_EQ(uniformInt(program, "renderShadow"), 0);
  EXPECT_EQ(uniformInt(program, "shadowMap"), shadowMapUnits[0]);
  EXPECT_EQ(cube.prevMVP, glm::mat4(1.0f));
  expectMatrixNear(uniformMat4(program, "view_proj"),
                   camera_->getProjectionMatrix() * camera_->getViewMatrix());
}

TEST_F(MeshSceneObjectGLTest, ScenePassTurnsThePreviousFramesTransformIntoMotion) {
  OffscreenTarget target(64, 64);
  ColoredMeshSceneObject cube(cube_, glm::mat4(1.0f), kLitVertex, kColorFragment, 1, 1, 1);
  // The scene-texture pass draws with the program that writes each pixel's motion, the screen
  // pass with the one that mixes in the blurred scene.
  const GLuint motion = cube.motionShader->program;
  const GLuint screen = cube.screenShader->program;
  EXPECT_NE(motion, cube.shader->program);
  EXPECT_NE(motion, screen);
  const glm::mat4 viewProjection = camera_->getProjectionMatrix() * camera_->getViewMatrix();
  // A screen-pass draw mixes in the race renderer's blurred scene.
  if (raceRenderer() == nullptr) setupRenderTargets();
  raceRenderingActive = true;

  // Frame 1: scene-texture pass, then screen pass (the race's, outside a frame).
  const RenderPass scenePass =
      describePass(PassKind::SceneTexture, *camera_, nullptr, shadowMapUnits[0], 0.0f);
  cube.draw(scenePass);
  EXPECT_EQ(drawnObjects, 0);
  EXPECT_EQ(currentProgram(), motion);
  EXPECT_EQ(uniformMat4(motion, "prevMVP"), glm::mat4(1.0f));
  EXPECT_EQ(cube.prevMVP, glm::mat4(1.0f));
  cube.draw();
  EXPECT_EQ(drawnObjects, 1);
  EXPECT_EQ(currentProgram(), screen);
  EXPECT_EQ(uniformInt(screen, "motionBlurEnabled"), 1);
  EXPECT_EQ(uniformInt(screen, "sceneTexture"), raceRenderer()->blurredSceneUnit());
  const glm::mat4 frame1 = viewProjection * cube.modelMatrix;
  expectMatrixNear(cube.prevMVP, frame1);

  // Frame 2, the object having moved: its scene pass uploads frame 1's transform and leaves the
  // stored one alone; the screen pass stores frame 2's.
  cube.translate({1, 0, 0});
  cube.draw(scenePass);
  expectMatrixNear(uniformMat4(motion, "prevMVP"), frame1);
  expectMatrixNear(cube.prevMVP, frame1);
  cube.draw();
  EXPECT_EQ(drawnObjects, 2);
  expectMatrixNear(cube.prevMVP, viewProjection * cube.modelMatrix);
}

TEST_F(MeshSceneObjectGLTest, CulledObjectIsNotDrawnButKeepsItsTransformCurrent) {
  OffscreenTarget target(64, 64);
  ColoredMeshSceneObject behind(cube_, glm::mat4(1.0f), kLitVertex, kColorFragment, 1, 0, 0);
  behind.translate({0, 0, 20});  // 10 units behind the camera
  raceRenderingActive = true;

  target.clear(0, 0.2f, 0);
  behind.draw();
  EXPECT_EQ(drawnObjects, 0);
  expectMatrixNear(behind.prevMVP,
                   camera_->getProjectionMatrix() * camera_->getViewMatrix() * behind.modelMatrix);

  // Turned round, the camera sees it; with culling off it counts even while behind.
  RenderSettings::cullingEnabled = false;
  behind.draw();
  EXPECT_EQ(drawnObjects, 1);
  RenderSettings::cullingEnabled = true;
  camera_->rotate(180, {0, 1, 0});
  target.clear(0, 0.2f, 0);
  behind.draw();
  EXPECT_EQ(drawnObjects, 2);
  EXPECT_NE(target.pixel(32, 32), kClear);
}

TEST_F(MeshSceneObjectGLTest, ThePassesLightSetsTheShadowLookup) {
  OffscreenTarget target(64, 64);
  Light light({1, 1, 1}, {1, 1, 1}, {0.1f, 0.1f, 0.1f}, {0.3f, 0.3f, 0.3f});
  light.setProjectionMatrix(glm::ortho(-30.0f, 30.0f, -30.0f, 30.0f, -30.0f, 30.0f));
  TexturedMeshSceneObject object(cube_, glm::mat4(1.0f), kLitVertex, kTexturedFragment,
                                 bandsImage("lit.png", {200, 200, 200}, {200, 200, 200}));
  object.translate({1, 2, 3});
  const GLuint program = object.shader->program;

  object.draw(describePass(PassKind::Plain, *camera_, &light, shadowMapUnits[0], 0.0f));
  EXPECT_EQ(uniformInt(program, "renderShadow"), 1);
  EXPECT_EQ(uniformInt(program, "shadowMap"), shadowMapUnits[0]);
  glm::vec3 direction(0.0f);
  glGetUniformfv(program, glGetUniformLocation(program, "lightDirection"), glm::value_ptr(direction));
  const glm::vec3 expected = light.getDirection();
  EXPECT_NEAR(glm::length(direction - expected), 0.0f, 1e-5f);
  const glm::mat4 bias(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1);
  expectMatrixNear(uniformMat4(program, "M_Vl_Pl_L"),
                   bias * light.getProjectionMatrix() * light.getViewMatrix() * object.modelMatrix);
}

TEST_F(MeshSceneObjectGLTest, ShadowPassDrawsWithTheShadowProgramAndSkipsHiddenObjects) {
  Light light({1, 1, 1}, {1, 1, 1}, {0.1f, 0.1f, 0.1f}, {0.3f, 0.3f, 0.3f});
  ColoredMeshSceneObject cube(cube_, glm::mat4(1.0f), kLitVertex, kColorFragment, 1, 1, 1);
  TexturedMeshSceneObject textured(cube_, glm::mat4(1.0f), kLitVertex, kTexturedFragment,
                                   bandsImage("shadow.png", {9, 9, 9}, {9, 9, 9}));
  const GLuint shadowProgram = getShadowMapShader()->program;
  // Described at each draw: the light's view re-centres on the camera as it is then.
  const auto shadowPass = [&] {
    return describePass(PassKind::Shadow, *camera_, &light, shadowMapUnits[0], 0.0f);
  };

  cube.draw(shadowPass());
  EXPECT_EQ(currentProgram(), shadowProgram);
  expectMatrixNear(uniformMat4(shadowProgram, "view_proj"),
                   light.getProjectionMatrix() * light.getViewMatrix());

  // A hidden coloured object still binds its own program before it returns; a hidden textured
  // one binds nothing in the shadow pass.
  cube.hide();
  textured.hide();
  glUseProgram(0);
  textured.draw(shadowPass());
  EXPECT_EQ(currentProgram(), 0u);
  cube.draw(shadowPass());
  EXPECT_EQ(currentProgram(), cube.shader->program);

  // Hidden objects write no depth where the same objects shown do. The light re-centres 100
  // units in front of the camera, so with the camera 100 units back it sits on the cube, and
  // its projection frames the cube.
  camera_->translate({0, 0, 90});
  light.setProjectionMatrix(glm::ortho(-2.0f, 2.0f, -2.0f, 2.0f, -10.0f, 10.0f));
  OffscreenTarget target(16, 16);
  auto depthAfterDrawing = [&] {
    target.clear(0, 0, 0);
    cube.draw(shadowPass());
    textured.draw(shadowPass());
    GLfloat depth = 0.0f;
    glReadPixels(8, 8, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
  };
  EXPECT_FLOAT_EQ(depthAfterDrawing(), 1.0f);
  cube.show();
  textured.show();
  EXPECT_LT(depthAfterDrawing(), 1.0f);
}

}  // namespace
