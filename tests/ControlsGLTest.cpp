// Races played through the player's bindings on a real context: rebound keys drive and the old
// ones do nothing, a debug key bound to driving gives up its debug use, and with the debug keys
// off T leaves the track alone while P pauses.
#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/RaceGame.h"
#include "app/Settings.h"
#include "app/TitleMenu.h"
#include "base/Controls.h"
#include "base/Input.h"
#include "base/ScriptedInput.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "support/GLContext.h"

namespace {

using Game::RaceGame;

class ControlsGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    inputSource = &script;
    if (menuRoot == nullptr) {
      startupOptions.width = 640;
      startupOptions.height = 480;
      setUpMenu();
    }
  }
  void TearDown() override {
    delete race;
    settings.controls = Controls();
    activeCamera = menuCamera;
    inputSource = &glfwInputSource();
    GLTest::TearDown();
  }
  void startRace() {
    delete race;
    race = new RaceGame(window);
    race->startRun();
    script.keys.clear();
  }
  float speedKmh() const { return race->vehicle->raycastVehicle->getCurrentSpeedKmHour(); }
  // Frames of `seconds` each; false once the race has ended.
  bool frames(int count, float seconds = 1.0f / 30.0f) {
    for (int i = 0; i < count; ++i)
      if (!race->frame(seconds)) return false;
    return true;
  }

  ScriptedInput script{0.0};
  RaceGame* race = nullptr;
};

TEST_F(ControlsGLTest, ReboundKeysDriveTheRaceAndTheDesignsKeysDoNothing) {
  settings.controls.bindKey(Action::Accelerate, GLFW_KEY_E);
  settings.controls.bindKey(Action::Boost, GLFW_KEY_B);
  startRace();
  frames(20);  // the ship settles on the street
  script.keys = {GLFW_KEY_UP, GLFW_KEY_SPACE};
  race->boost = 50.0f;
  ASSERT_TRUE(frames(30));
  EXPECT_LT(speedKmh(), 5.0f) << "Up no longer accelerates";
  EXPECT_FLOAT_EQ(race->boost, 50.0f) << "Space no longer boosts";

  script.keys.clear();
  script.hold(Action::Accelerate);
  script.hold(Action::Boost);
  ASSERT_TRUE(frames(30));
  EXPECT_GT(speedKmh(), 40.0f);
  EXPECT_LT(race->boost, 50.0f);
}

TEST_F(ControlsGLTest, WBoundToAccelerateDrivesAndNoLongerTurnsTheCamera) {
  const struct {
    bool bound;
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound ? "W accelerates" : "W is the camera's");
    settings.controls = Controls();
    if (c.bound) settings.controls.bindKey(Action::Accelerate, GLFW_KEY_W);
    startRace();
    frames(20);
    race->vehicle->useDetachedCamera();
    ASSERT_TRUE(frames(1));
    const glm::mat4 before = race->camera->worldMatrix;
    script.keys = {GLFW_KEY_W};
    ASSERT_TRUE(frames(30));
    bool turned = false;
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row)
        turned = turned || std::abs(race->camera->worldMatrix[col][row] - before[col][row]) > 1e-3f;
    EXPECT_EQ(turned, !c.bound);
    EXPECT_EQ(speedKmh() > 40.0f, c.bound) << speedKmh();
  }
}

TEST_F(ControlsGLTest, WithTheDebugKeysOffTHeldLeavesTheShipOnTheTrackAndPPauses) {
  const struct {
    bool debugKeys;
    bool raceEnds;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.debugKeys ? "debug keys on" : "debug keys off");
    settings.controls.debugKeys = c.debugKeys;
    startRace();
    frames(20);
    script.keys = {GLFW_KEY_T};
    // Five seconds of T: on, the track moves 500 away and the ship falls.
    EXPECT_EQ(!frames(50, 0.1f), c.raceEnds);
    if (c.raceEnds) continue;
    EXPECT_GT(race->vehicle->getPosition().y, -5.0f);
    script.keys = {GLFW_KEY_P};
    ASSERT_TRUE(frames(1));
    EXPECT_TRUE(race->paused);
    EXPECT_FALSE(race->trackFrozen);
    script.keys.clear();
    ASSERT_TRUE(frames(1));
    script.keys = {GLFW_KEY_P};
    ASSERT_TRUE(frames(1));
    EXPECT_FALSE(race->paused) << "P again resumes";
  }
}

}  // namespace
