// Races played through the player's bindings on a real context: rebound keys drive and the old
// ones do nothing, a debug key bound to driving gives up its debug use, and with the debug keys
// off T leaves the track alone while P pauses; the controls screen and the settings screen's
// lines for the controls and the motion blur.
#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/ControlsScreen.h"
#include "app/Display.h"
#include "app/RaceGame.h"
#include "app/Settings.h"
#include "app/SettingsScreen.h"
#include "app/TitleMenu.h"
#include "base/Controls.h"
#include "base/Input.h"
#include "base/ScriptedInput.h"
#include "base/TypeTag.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "render/RaceRenderer.h"
#include "render/RenderSettings.h"
#include "support/RaceFixture.h"

namespace {

using Game::RaceGame;

// The settings screen's line that opens the controls screen.
int controlsLineIndex() {
  // The lines are searched by key and not by position, so lines added to the screen don't break
  // the test that walks down to this one.
  const auto& options = settingsScreenOptions();
  for (size_t i = 0; i < options.size(); ++i)
    if (std::string(options[i]->key) == "controls.keys") return static_cast<int>(i);
  // With -1 the caller's loop of Down presses runs zero times, and its Enter would go to whichever
  // line the screen starts on.
  return -1;
}

// Owns one race at a time. The bindings live in the global settings, so a test changes them there
// first and then calls startRace().
class ControlsGLTest : public RaceTest {
 protected:
  void TearDown() override {
    // The race goes before the base fixture is taken down. The settings outlive the test, so
    // bindings left in them would reach the next one.
    race.reset();
    settings.controls = Controls();
    RaceTest::TearDown();
  }
  void startRace() {
    // Destroys the old race first; the assignment alone would build the new race while the old one
    // still exists.
    race.reset();
    race = newRace();
    script().keys.clear();
  }
  float speedKmh() const { return race->view().vehicle()->raycastVehicle->getCurrentSpeedKmHour(); }
  // Frames of `seconds` each; false once the race has ended.
  bool frames(int count, float seconds = 1.0f / 30.0f) {
    // With the default length, 30 frames are one second of race time.
    for (int i = 0; i < count; ++i)
      if (!race->frame(seconds)) return false;
    return true;
  }

  std::unique_ptr<RaceGame> race;
};

TEST_F(ControlsGLTest, ReboundKeysDriveTheRaceAndTheDesignsKeysDoNothing) {
  settings.controls.bindKey(Action::Accelerate, GLFW_KEY_E);
  settings.controls.bindKey(Action::Boost, GLFW_KEY_B);
  startRace();
  frames(20);  // the ship settles on the street
  script().keys = {GLFW_KEY_UP, GLFW_KEY_SPACE};
  // Gives the ship some boost to spend. Without it the later check that Space leaves the boost
  // unchanged would prove nothing, hence the assertion above zero.
  testsupport::touch(*race, TypeTag::BoostCube, 5);
  const float boost = race->view().boost();
  ASSERT_GT(boost, 0.0f);
  ASSERT_TRUE(frames(30));
  EXPECT_LT(speedKmh(), 5.0f) << "Up no longer accelerates";
  EXPECT_FLOAT_EQ(race->view().boost(), boost) << "Space no longer boosts";

  // The old keys are let go first, so the speed gained now can only come from the rebound ones.
  script().keys.clear();
  script().hold(Action::Accelerate);
  script().hold(Action::Boost);
  ASSERT_TRUE(frames(30));
  EXPECT_GT(speedKmh(), 40.0f);
  EXPECT_LT(race->view().boost(), boost);
}

TEST_F(ControlsGLTest, WBoundToAccelerateDrivesAndNoLongerTurnsTheCamera) {
  // The unbound case shows that W does turn the camera; only then does a still camera in the bound
  // case mean anything.
  const struct { bool bound; } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound ? "W accelerates" : "W is the camera's");
    settings.controls = Controls();
    if (c.bound) settings.controls.bindKey(Action::Accelerate, GLFW_KEY_W);
    startRace();
    frames(20);
    race->view().vehicle()->useDetachedCamera();
    ASSERT_TRUE(frames(1));
    // Taken one frame after the change to the detached camera, so that the change itself doesn't
    // count as a turn.
    const glm::mat4 before = race->view().camera()->worldMatrix;
    script().keys = {GLFW_KEY_W};
    ASSERT_TRUE(frames(30));
    bool turned = false;
    // Compares only the upper 3x3 part, the camera's axes. Column 3 holds the position, so a
    // camera that merely moves has not turned.
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row)
        turned = turned || std::abs(race->view().camera()->worldMatrix[col][row] - before[col][row]) > 1e-3f;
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
    script().keys = {GLFW_KEY_T};
    // Five seconds of T: on, the track moves 500 away and the ship falls.
    EXPECT_EQ(!frames(50, 0.1f), c.raceEnds);
    // The race is over in this case and can't show a pause; the next startRace() replaces it.
    if (c.raceEnds) continue;
    EXPECT_GT(race->view().vehicle()->getPosition().y, -5.0f);
    script().keys = {GLFW_KEY_P};
    ASSERT_TRUE(frames(1));
    EXPECT_TRUE(race->view().paused());
    EXPECT_FALSE(race->view().trackFrozen());
    // A frame with no key held makes the second P a new press and not the first one still held.
    script().keys.clear();
    ASSERT_TRUE(frames(1));
    script().keys = {GLFW_KEY_P};
    ASSERT_TRUE(frames(1));
    EXPECT_FALSE(race->view().paused()) << "P again resumes";
  }
}

TEST_F(ControlsGLTest, TheControlsScreenBindsSwapsAndRefusesAndSaysWhichActionHadTheKey) {
  ControlsScreen screen;
  screen.choose();
  EXPECT_TRUE(screen.waiting);
  screen.pressKey(GLFW_KEY_W);
  EXPECT_FALSE(screen.waiting);
  EXPECT_EQ(settings.controls.key(Action::Accelerate), GLFW_KEY_W);
  EXPECT_EQ(screen.message, "Accelerate: W");

  screen.move(1);  // Brake
  screen.choose();
  // Space belongs to Boost and Brake holds Down, so the two actions trade keys and neither is left
  // without one.
  screen.pressKey(GLFW_KEY_SPACE);
  EXPECT_EQ(screen.message, "Brake: Space. Boost had it and now has Down");
  EXPECT_EQ(settings.controls.key(Action::Boost), GLFW_KEY_DOWN);

  screen.choose();
  screen.pressKey(GLFW_KEY_ESCAPE);
  EXPECT_EQ(settings.controls.key(Action::Brake), GLFW_KEY_SPACE) << "Escape while waiting keeps the binding";
  EXPECT_EQ(screen.message, "");

  // Six lines below Brake. The screen's lines follow the order of the Action values, and the
  // assertion makes sure the refusal is tried on the right one.
  screen.move(6);  // End race
  ASSERT_EQ(screen.selected, static_cast<int>(Action::EndRace));
  screen.choose();
  // Boost has held Down since the swap above. Trading would hand Escape to Boost, so the binding
  // is refused and both actions keep their keys.
  screen.pressKey(GLFW_KEY_DOWN);
  EXPECT_EQ(screen.message, "Down is Boost's and stays so: Escape always ends the race");
  EXPECT_EQ(settings.controls.key(Action::EndRace), GLFW_KEY_ESCAPE);

  screen.choose();
  // Pad controls swap as well: Accelerate gives up A, keeps the right trigger and receives Start
  // from End race.
  screen.pressPad(GLFW_GAMEPAD_BUTTON_A);
  EXPECT_EQ(screen.message, "End race: A. Accelerate had it and now has Right trigger or Start");

  // The selection stops at the end, so a move far too long lands on the line after the last
  // action.
  screen.move(100);
  EXPECT_EQ(screen.selected, kActionCount) << "the last line resets";
  screen.choose();
  EXPECT_TRUE(settings.controls == Controls());
}

TEST_F(ControlsGLTest, TheSettingsScreenSwitchesTheDebugKeysAndStepsTheSteeringBetweenItsLimits) {
  SettingsScreen screen;
  screen.select("controls.debug_keys");
  screen.change(1);
  EXPECT_FALSE(settings.controls.debugKeys);
  EXPECT_EQ(SettingsScreen::value("controls.debug_keys"), "Off");
  screen.select("controls.steering_sensitivity");
  // Each step is 10 percent, starting from 100: three down give 70, five more would give 20 but
  // stop at 50, four up give 90, and twenty more stop at 150.
  const struct {
    int direction, times, percent;
  } steps[] = {{-1, 3, 70}, {-1, 5, 50}, {1, 4, 90}, {1, 20, 150}};
  for (const auto& step : steps) {
    for (int i = 0; i < step.times; ++i) screen.change(step.direction);
    EXPECT_EQ(settings.controls.steeringSensitivity, step.percent);
  }
  EXPECT_EQ(SettingsScreen::value("controls.steering_sensitivity"), "150 %");
}

TEST_F(ControlsGLTest, MotionBlurFollowsTheQualityOrTheLineOfItsOwnAndRacesDrawEitherWay) {
  const struct {
    RenderQuality quality;
    int steps;  // Right on the Motion blur line: as the quality, off, on
    bool blurred;
    const char* shown;
  } cases[] = {
      {RenderQuality::High, 0, true, "As quality (On)"},
      {RenderQuality::Medium, 0, false, "As quality (Off)"},
      {RenderQuality::High, 1, false, "Off"},
      {RenderQuality::Low, 2, true, "On"},
  };
  startRace();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    settings.quality = c.quality;
    raceRenderer()->rebuild(raceRenderer()->width(), raceRenderer()->height(), c.quality);
    SettingsScreen screen;
    screen.select("graphics.motion_blur");
    // The choice carries over from the case before. Two steps left reach the first of the three
    // choices from any of them, because the line stops at its end.
    screen.change(-1);
    screen.change(-1);
    for (int i = 0; i < c.steps; ++i) screen.change(1);
    EXPECT_EQ(SettingsScreen::value("graphics.motion_blur"), c.shown);
    EXPECT_EQ(raceRenderer()->hasMotionBlur(), c.blurred);
    // The scene texture has a size only while the blur is on; without it the size reads as 0 by 0.
    EXPECT_EQ(raceRenderer()->sceneTextureSize() != glm::ivec2(0, 0), c.blurred);
    ASSERT_TRUE(frames(2));
    EXPECT_EQ(race->view().counters().glErrors, 0);
  }
  // The last case left the line on, and that choice must survive being written and read back.
  EXPECT_EQ(parseSettings(formatSettings(settings), "settings.toml").motionBlur, MotionBlur::On);
  // This fixture's TearDown resets only the bindings, so the settings, the render setting and the
  // renderer are each put back here.
  settings = Settings();
  RenderSettings::motionBlur = MotionBlur::AsQuality;
  raceRenderer()->rebuild(raceRenderer()->width(), raceRenderer()->height(), RenderQuality::High);
}

// The settings screen's Controls line opens the controls screen; Escape there comes back to the
// settings screen, and Escape again to the title, with the new key kept in the file.
TEST_F(ControlsGLTest, TheControlsLineOpensTheScreenWhoseBindingTheFileKeeps) {
  const int toControls = controlsLineIndex();
  // Each set holds the keys down during one poll. The empty sets between them are releases, which
  // make every key a new press.
  std::vector<std::set<int>> steps = {{}};
  for (int i = 0; i < toControls; ++i) {
    steps.push_back({GLFW_KEY_DOWN});
    steps.push_back({});
  }
  // Enter opens the controls screen, Down goes to Brake, Enter waits for a key and Left shift is
  // bound; the two Escapes then leave one screen each.
  for (const std::set<int>& keys : std::vector<std::set<int>>{{GLFW_KEY_ENTER},
                                                              {},
                                                              {GLFW_KEY_DOWN},
                                                              {},
                                                              {GLFW_KEY_ENTER},
                                                              {},
                                                              {GLFW_KEY_LEFT_SHIFT},
                                                              {},
                                                              {GLFW_KEY_ESCAPE},
                                                              {},
                                                              {},
                                                              {GLFW_KEY_ESCAPE}})
    steps.push_back(keys);
  size_t polls = 0;
  script().alsoPoll = [&] {
    if (polls < steps.size()) script().keys = steps[polls];
    if (++polls > steps.size() + 50) requestClose(true);  // never hang on a fault
  };
  runSettingsScreen();
  // The hook refers to local variables of this test, so it must be gone before they are.
  script().alsoPoll = nullptr;
  EXPECT_FALSE(closeRequested()) << "the screens did not end on Escape";
  requestClose(false);
  // The screens must end on exactly the poll that delivers the last Escape. One Escape closing
  // both would end earlier, a missed one later.
  EXPECT_EQ(polls, steps.size()) << "each screen took its own Escape";
  EXPECT_EQ(settings.controls.key(Action::Brake), GLFW_KEY_LEFT_SHIFT);
  EXPECT_EQ(loadSettings(settingsFile()).controls.key(Action::Brake), GLFW_KEY_LEFT_SHIFT) << "leaving saves";
  // The file now holds the changed binding too, so the defaults are put back and kept as well.
  settings = Settings();
  keepSettings();
}

}  // namespace
