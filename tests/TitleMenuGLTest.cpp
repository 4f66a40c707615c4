// The title menu on a real context with the generated content: Space, the wait, tilt and slide
// stages under a controlled frame time, and the return to the start after a race.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "app/Application.h"
#include "app/CacheWarmUp.h"
#include "app/MenuLayout.h"
#include "app/RaceGame.h"
#include "app/TitleMenu.h"
#include "base/Input.h"
#include "base/Sound.h"
#include "base/TypeTag.h"
#include "render/Camera.h"
#include "render/Mesh.h"
#include "render/RaceRenderer.h"
#include "render/Shader.h"
#include "render/TextRenderer.h"
#include "render/Texture.h"
#include "scene/SceneNode.h"
#include "support/GLContext.h"
#include "support/RaceFixture.h"
#include "world/GameWorld.h"

namespace {

glm::vec3 positionOf(const tavo::Scene::SceneObject* object) { return glm::vec3(object->modelMatrix[3]); }

class TitleMenuGLTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    if (HasFatalFailure()) return;
    script().step = 0.0;  // the frames below set their own time
    menuState = MenuTransition();
    resetMenu();
  }

  // One main-loop frame of the menu with `seconds` as the frame time.
  void frame(float seconds) {
    frameTime = seconds;
    pollEvents();
    menuInput();
    menuDraw();
    menuTransition();
  }
};

TEST_F(TitleMenuGLTest, SetUpBuildsTheSceneAndPointsTheCameraAtIt) {
  ASSERT_NE(menuCamera, nullptr);
  EXPECT_EQ(activeCamera, menuCamera);
  ASSERT_EQ(menuRoot->getObjects().size(), 4u);
  EXPECT_EQ(menuRoot->getObjects()[2], pressText);
  EXPECT_EQ(menuRoot->getObjects()[3], titleText);
  const glm::vec3 cameraPosition(menuCamera->worldMatrix[3]);
  EXPECT_EQ(cameraPosition, glm::vec3(0, 0, menu::kCameraDistance));
  EXPECT_EQ(positionOf(titleText), menu::kTitlePosition);
  EXPECT_EQ(positionOf(pressText), menu::kPressTextPosition);
}

TEST_F(TitleMenuGLTest, HeldSpaceMovesThePressTextEveryFrameButStartsTheJingleOnce) {
  script().keys.insert(GLFW_KEY_SPACE);
  frame(0.01f);
  SoundSystem::Channel* jingle = SoundSystem::musicChannel;
  if (SoundSystem::soundEnabled) {
    EXPECT_NE(jingle, nullptr);
  }
  frame(0.01f);
  frame(0.01f);
  EXPECT_EQ(SoundSystem::musicChannel, jingle);
  EXPECT_TRUE(menuState.started);
  EXPECT_NEAR(positionOf(pressText).z, 3 * menu::kPressTextHideStep, 1e-3f);
  script().keys.clear();
  frame(0.01f);
  EXPECT_NEAR(positionOf(pressText).z, 3 * menu::kPressTextHideStep, 1e-3f);
}

TEST_F(TitleMenuGLTest, StartOnAPadStartsTheTitleAnimationAsSpaceDoes) {
  GamepadState pad;
  script().pads = {pad};
  frame(0.01f);
  EXPECT_FALSE(menuState.started);
  pad.buttons[GLFW_GAMEPAD_BUTTON_START] = true;
  script().pads = {pad};
  frame(0.01f);
  EXPECT_TRUE(menuState.started);
  EXPECT_NEAR(positionOf(pressText).z, menu::kPressTextHideStep, 1e-3f);
}

TEST_F(TitleMenuGLTest, StagesRunWaitTiltSlideThenReturnToTheStart) {
  script().keys.insert(GLFW_KEY_SPACE);
  frame(0.1f);
  script().keys.clear();

  // Wait: 2.2 s of 0.1 s frames leaves the title where it was.
  int waitFrames = 0;
  while (static_cast<double>(menuState.waitTime) < 2.2) {
    frame(0.1f);
    ++waitFrames;
    ASSERT_LT(waitFrames, 100);
  }
  EXPECT_GE(waitFrames, 21);
  EXPECT_LE(waitFrames, 23);
  EXPECT_EQ(positionOf(titleText), menu::kTitlePosition);

  // Tilt: the angle grows by 0.2 a frame while it is at most 0.5: three turns of 0.2, 0.4 and
  // 0.6 degrees about z, in place.
  for (int i = 0; i < 3; ++i) frame(0.1f);
  EXPECT_NEAR(menuState.tiltAngle, 0.6f, 1e-5f);
  const glm::mat4 tilted = glm::rotate(glm::translate(glm::mat4(1.0f), menu::kTitlePosition),
                                       glm::radians(1.2f), glm::vec3(0, 0, 1));
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(titleText->modelMatrix[c][r], tilted[c][r], 1e-4f);

  // Slide: steps of -0.5, -1.0 and -1.5 along x, growing each frame.
  for (int i = 0; i < 3; ++i) frame(0.1f);
  EXPECT_NEAR(positionOf(titleText).x, menu::kTitlePosition.x - 3.0f, 1e-4f);
  EXPECT_TRUE(menuState.started);

  // Start: the race runs inside this frame (it ends on its first frame with no health left; its
  // score screen sees Escape let go, then pressed); afterwards the menu is back at its start.
  bool raceEnded = false;
  int scoreScreenPolls = 0;
  raceObserver = [&](Game::RaceGame& race) {
    testsupport::touch(race, TypeTag::FanBlade, 4);
    race.setOnFrameEnd([&](Game::RaceGame&) { raceEnded = true; });
  };
  script().alsoPoll = [&] {
    if (!raceEnded) return;
    ++scoreScreenPolls;
    script().keys = scoreScreenPolls >= 2 ? std::set<int>{GLFW_KEY_ESCAPE} : std::set<int>{};
  };
  frame(0.1f);
  raceObserver = nullptr;
  script().alsoPoll = nullptr;
  script().keys.clear();
  EXPECT_TRUE(raceEnded);
  EXPECT_EQ(scoreScreenPolls, 2);
  EXPECT_FALSE(menuState.started);
  EXPECT_EQ(menuState.waitTime, 0.0f);
  EXPECT_EQ(activeCamera, menuCamera);
  EXPECT_EQ(titleText->modelMatrix, glm::translate(glm::mat4(1.0f), menu::kTitlePosition));
  EXPECT_EQ(positionOf(pressText), menu::kPressTextPosition);
  // Idle again: frames without Space change nothing.
  frame(0.1f);
  EXPECT_FALSE(menuState.started);
}

// The title's first frame shows its backdrop alone and builds nothing more; the frame after it
// builds the rest and queues the warm-up.
TEST_F(TitleMenuGLTest, FirstTitleFrameShowsTheBackdropAndTheNextFrameBuildsTheRest) {
  destroyMenu();
  startMenuSetUp();
  ASSERT_EQ(menuRoot->getObjects().size(), 1u);
  EXPECT_EQ(pressText, nullptr);
  EXPECT_EQ(titleText, nullptr);
  EXPECT_FALSE(menuSetUpDone());
  const int linksBefore = programsLinked;
  const size_t meshesBefore = meshCache.size();

  frame(0.01f);
  EXPECT_EQ(programsLinked, linksBefore) << "the first frame links nothing";
  EXPECT_EQ(meshCache.size(), meshesBefore) << "the first frame loads no model";
  EXPECT_EQ(menuRoot->getObjects().size(), 1u);
  EXPECT_FALSE(menuSetUpDone());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  frame(0.01f);
  ASSERT_TRUE(menuSetUpDone());
  ASSERT_EQ(menuRoot->getObjects().size(), 4u);
  EXPECT_EQ(menuRoot->getObjects()[2], pressText);
  EXPECT_EQ(menuRoot->getObjects()[3], titleText);
  EXPECT_EQ(positionOf(titleText), menu::kTitlePosition);
  EXPECT_EQ(positionOf(pressText), menu::kPressTextPosition);
  EXPECT_NE(fontShader, nullptr);
  EXPECT_NE(raceRenderer(), nullptr);
  EXPECT_FALSE(raceCachesWarm()) << "the warm-up is queued, not run";
  frame(0.01f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Space while only the backdrop shows: the title is completed at once and its animation starts.
TEST_F(TitleMenuGLTest, SpaceBeforeTheTitleIsWholeCompletesItAndStartsTheAnimation) {
  destroyMenu();
  startMenuSetUp();
  frame(0.01f);
  script().keys.insert(GLFW_KEY_SPACE);
  frame(0.01f);
  script().keys.clear();
  EXPECT_TRUE(menuSetUpDone());
  EXPECT_TRUE(menuState.started);
  ASSERT_NE(pressText, nullptr);
  EXPECT_NEAR(positionOf(pressText).z, menu::kPressTextHideStep, 1e-3f);
}

// The title is set up without the warm-up; its frames then run it, a slice each, to its end.
TEST_F(TitleMenuGLTest, TitleFramesRunTheWarmUpAfterTheFirstFrame) {
  EXPECT_FALSE(raceCachesWarm());
  EXPECT_TRUE(worldRegistry.empty()) << "the worlds come with the warm-up";
  int frames = 0;
  while (!raceCachesWarm() && frames < 200) {
    frame(0.01f);
    ++frames;
  }
  EXPECT_TRUE(raceCachesWarm()) << frames << " frames";
  EXPECT_GT(frames, 1) << "the warm-up is spread over several frames";
  EXPECT_EQ(worldRegistry.size(), 3u);
  EXPECT_EQ(meshCache.count("Geometry/Street/StreetStraightNew.obj"), 1u);
  EXPECT_FALSE(menuState.started) << "no Space, no race";
}

// Space at once: the race's set-up finishes what the title's frames left of the warm-up, and the
// race then reads no model, image or program and links no program, boosting included.
TEST_F(TitleMenuGLTest, RaceStartedBeforeTheWarmUpEndedLoadsAndLinksNothingOnceItRuns) {
  menuState.started = true;
  menuState.waitTime = 2.2f;
  menuState.tiltAngle = 0.6f;
  menuState.slideStep = -1.6f;
  struct Loaded {
    size_t meshes, textures, shaders;
    int links;
    bool operator==(const Loaded& o) const {
      return meshes == o.meshes && textures == o.textures && shaders == o.shaders && links == o.links;
    }
  };
  const auto loadedNow = [] { return Loaded{meshCache.size(), textureCache.size(), shaderCache.size(), programsLinked}; };
  bool warmAtStart = false;
  Loaded afterFirstFrame{}, atEnd{};
  bool raceEnded = false;
  int scoreScreenPolls = 0;
  raceObserver = [&](Game::RaceGame& race) {
    warmAtStart = raceCachesWarm();
    testsupport::touch(race, TypeTag::BoostCube, 10);
    script().keys = {GLFW_KEY_UP};
    race.setOnFrameEnd([&](Game::RaceGame& r) {
      // Boost from the second frame on: the plume's first frame is one of those counted.
      if (r.view().counters().frames == 1) {
        afterFirstFrame = loadedNow();
        script().keys = {GLFW_KEY_UP, GLFW_KEY_SPACE};
      }
      if (r.view().counters().frames == 90) script().keys = {GLFW_KEY_ESCAPE};
      if (!r.view().running()) {
        atEnd = loadedNow();
        raceEnded = true;
      }
    });
  };
  script().alsoPoll = [&] {
    if (!raceEnded) return;
    ++scoreScreenPolls;
    script().keys = scoreScreenPolls % 2 == 1 ? std::set<int>{} : std::set<int>{GLFW_KEY_ESCAPE};
  };
  frame(0.1f);
  raceObserver = nullptr;
  script().alsoPoll = nullptr;
  script().keys.clear();
  ASSERT_TRUE(raceEnded);
  EXPECT_TRUE(warmAtStart);
  EXPECT_TRUE(atEnd == afterFirstFrame) << "meshes " << afterFirstFrame.meshes << " -> " << atEnd.meshes
                                        << ", textures " << afterFirstFrame.textures << " -> " << atEnd.textures
                                        << ", programs " << afterFirstFrame.shaders << " -> " << atEnd.shaders
                                        << ", links " << afterFirstFrame.links << " -> " << atEnd.links;
}

}  // namespace
