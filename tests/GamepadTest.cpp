// Gamepads through the input seam: every pad control reads as its key, the stick's dead zone,
// Start, Back and Y by screen, the settings screen's menu reading, pad and keyboard together,
// and pads that come and go.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "base/Input.h"
#include "support/ScriptedInput.h"

namespace {

const int kMappedKeys[] = {GLFW_KEY_LEFT,   GLFW_KEY_RIGHT, GLFW_KEY_UP, GLFW_KEY_DOWN,  GLFW_KEY_SPACE,
                           GLFW_KEY_ESCAPE, GLFW_KEY_Q,     GLFW_KEY_S,  GLFW_KEY_PAUSE, GLFW_KEY_ENTER};

class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setInputSource(&input);
    setShownScreen(GameScreen::Title);
    pollEvents();
  }
  void TearDown() override {
    input.pads.clear();
    pollEvents();
    setInputSource(&glfwInputSource());
    setShownScreen(GameScreen::Title);
  }

  // The keys the game would see down now.
  std::set<int> keysDown() const {
    std::set<int> down;
    for (int key : kMappedKeys)
      if (isKeyDown(key)) down.insert(key);
    return down;
  }

  // One pad in the given state, read by a poll.
  void holdPad(const std::function<void(GamepadState&)>& press) {
    GamepadState pad;
    press(pad);
    input.pads = {pad};
    pollEvents();
  }
  void releasePads() {
    input.pads = {GamepadState()};
    pollEvents();
  }

  testsupport::ScriptedInput input;
};

using Keys = std::set<int>;
const Keys kNone;

TEST_F(GamepadTest, EachControlReadsAsItsKeyAndARestingPadAsNone) {
  const auto button = [](int b) { return [b](GamepadState& p) { p.buttons[b] = true; }; };
  const auto axis = [](int a, float v) { return [a, v](GamepadState& p) { p.axes[a] = v; }; };
  const struct {
    const char* what;
    GameScreen screen;
    std::function<void(GamepadState&)> press;
    Keys expected;
  } cases[] = {
      {"resting, race", GameScreen::Race, [](GamepadState&) {}, kNone},
      {"resting, title", GameScreen::Title, [](GamepadState&) {}, kNone},
      {"stick left", GameScreen::Race, axis(GLFW_GAMEPAD_AXIS_LEFT_X, -1.0f), {GLFW_KEY_LEFT}},
      {"stick right", GameScreen::Race, axis(GLFW_GAMEPAD_AXIS_LEFT_X, 0.6f), {GLFW_KEY_RIGHT}},
      {"stick drifting left", GameScreen::Race, axis(GLFW_GAMEPAD_AXIS_LEFT_X, -0.25f), kNone},
      {"stick drifting right", GameScreen::Race, axis(GLFW_GAMEPAD_AXIS_LEFT_X, 0.25f), kNone},
      {"stick up and down", GameScreen::Race,
       [](GamepadState& p) {
         p.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = 1.0f;
         p.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.2f;
       },
       kNone},
      {"right stick", GameScreen::Race, axis(GLFW_GAMEPAD_AXIS_RIGHT_X, -1.0f), kNone},
      {"d-pad left", GameScreen::Race, button(GLFW_GAMEPAD_BUTTON_DPAD_LEFT), {GLFW_KEY_LEFT}},
      {"d-pad right", GameScreen::Race, button(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT), {GLFW_KEY_RIGHT}},
      {"right trigger", GameScreen::Race, axis(GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER, 1.0f), {GLFW_KEY_UP}},
      {"right trigger touched", GameScreen::Race, axis(GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER, -0.6f), kNone},
      {"A", GameScreen::Race, button(GLFW_GAMEPAD_BUTTON_A), {GLFW_KEY_UP}},
      {"left trigger", GameScreen::Race, axis(GLFW_GAMEPAD_AXIS_LEFT_TRIGGER, 0.5f), {GLFW_KEY_DOWN}},
      {"B", GameScreen::Race, button(GLFW_GAMEPAD_BUTTON_B), {GLFW_KEY_DOWN}},
      {"X", GameScreen::Race, button(GLFW_GAMEPAD_BUTTON_X), {GLFW_KEY_SPACE}},
      {"right shoulder", GameScreen::Race, button(GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER), {GLFW_KEY_SPACE}},
      {"left shoulder", GameScreen::Race, button(GLFW_GAMEPAD_BUTTON_LEFT_BUMPER), kNone},
      {"Start on the title", GameScreen::Title, button(GLFW_GAMEPAD_BUTTON_START), {GLFW_KEY_SPACE}},
      {"Start in a race", GameScreen::Race, button(GLFW_GAMEPAD_BUTTON_START), {GLFW_KEY_ESCAPE}},
      {"Start on the score screen",
       GameScreen::ScoreScreen,
       button(GLFW_GAMEPAD_BUTTON_START),
       {GLFW_KEY_ESCAPE}},
      {"Back on the title", GameScreen::Title, button(GLFW_GAMEPAD_BUTTON_BACK), {GLFW_KEY_Q}},
      {"Back in a race", GameScreen::Race, button(GLFW_GAMEPAD_BUTTON_BACK), {GLFW_KEY_PAUSE}},
      {"Y on the title", GameScreen::Title, button(GLFW_GAMEPAD_BUTTON_Y), {GLFW_KEY_S}},
      {"Y in a race", GameScreen::Race, button(GLFW_GAMEPAD_BUTTON_Y), kNone},
      // The settings screen reads the pad as a menu.
      {"settings: d-pad up", GameScreen::Settings, button(GLFW_GAMEPAD_BUTTON_DPAD_UP), {GLFW_KEY_UP}},
      {"settings: stick down", GameScreen::Settings, axis(GLFW_GAMEPAD_AXIS_LEFT_Y, 0.8f), {GLFW_KEY_DOWN}},
      {"settings: stick left", GameScreen::Settings, axis(GLFW_GAMEPAD_AXIS_LEFT_X, -0.8f), {GLFW_KEY_LEFT}},
      {"settings: A", GameScreen::Settings, button(GLFW_GAMEPAD_BUTTON_A), {GLFW_KEY_ENTER}},
      {"settings: Start", GameScreen::Settings, button(GLFW_GAMEPAD_BUTTON_START), {GLFW_KEY_ENTER}},
      {"settings: B", GameScreen::Settings, button(GLFW_GAMEPAD_BUTTON_B), {GLFW_KEY_ESCAPE}},
      {"settings: Back", GameScreen::Settings, button(GLFW_GAMEPAD_BUTTON_BACK), {GLFW_KEY_ESCAPE}},
      {"settings: triggers and X", GameScreen::Settings,
       [](GamepadState& p) {
         p.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = 1.0f;
         p.buttons[GLFW_GAMEPAD_BUTTON_X] = true;
       },
       kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    releasePads();
    setShownScreen(c.screen);
    holdPad(c.press);
    EXPECT_EQ(keysDown(), c.expected);
  }
}

TEST_F(GamepadTest, StartAndBackHeldIntoTheNextScreenCountOnlyOncePressedThere) {
  const auto start = [](GamepadState& p) { p.buttons[GLFW_GAMEPAD_BUTTON_START] = true; };

  holdPad(start);
  EXPECT_EQ(keysDown(), Keys{GLFW_KEY_SPACE});

  // The title starts a race while Start is still held: it neither ends the race nor boosts.
  setShownScreen(GameScreen::Race);
  EXPECT_EQ(keysDown(), kNone);
  holdPad(start);
  EXPECT_EQ(keysDown(), kNone);
  releasePads();
  holdPad(start);
  EXPECT_EQ(keysDown(), Keys{GLFW_KEY_ESCAPE});

  // The press that ended the race does not also leave the score screen...
  setShownScreen(GameScreen::ScoreScreen);
  holdPad(start);
  EXPECT_EQ(keysDown(), kNone);
  releasePads();
  holdPad(start);
  EXPECT_EQ(keysDown(), Keys{GLFW_KEY_ESCAPE});

  // ...and the one that left it does not start the next race from the title.
  setShownScreen(GameScreen::Title);
  holdPad(start);
  EXPECT_EQ(keysDown(), kNone);

  // Back held from the title into a race is not Q there.
  releasePads();
  holdPad([](GamepadState& p) { p.buttons[GLFW_GAMEPAD_BUTTON_BACK] = true; });
  EXPECT_EQ(keysDown(), Keys{GLFW_KEY_Q});
  setShownScreen(GameScreen::Race);
  holdPad([](GamepadState& p) { p.buttons[GLFW_GAMEPAD_BUTTON_BACK] = true; });
  EXPECT_EQ(keysDown(), kNone);
}

TEST_F(GamepadTest, PadAndKeyboardDriveTogether) {
  setShownScreen(GameScreen::Race);
  input.keys = {GLFW_KEY_UP, GLFW_KEY_ESCAPE};
  holdPad([](GamepadState& p) {
    p.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = -0.9f;
    p.buttons[GLFW_GAMEPAD_BUTTON_X] = true;
  });
  EXPECT_EQ(keysDown(), (Keys{GLFW_KEY_UP, GLFW_KEY_ESCAPE, GLFW_KEY_LEFT, GLFW_KEY_SPACE}));

  // Either one alone still holds a key both press.
  input.keys = {GLFW_KEY_SPACE};
  holdPad([](GamepadState& p) { p.buttons[GLFW_GAMEPAD_BUTTON_X] = true; });
  EXPECT_EQ(keysDown(), Keys{GLFW_KEY_SPACE});
  releasePads();
  EXPECT_EQ(keysDown(), Keys{GLFW_KEY_SPACE});
  input.keys.clear();
  EXPECT_EQ(keysDown(), kNone);

  // Keys the pad has no counterpart for pass straight through.
  input.keys = {GLFW_KEY_F1};
  EXPECT_TRUE(isKeyDown(GLFW_KEY_F1));
}

TEST_F(GamepadTest, PadsPluggedInOrOutArePickedUpAtTheNextPoll) {
  setShownScreen(GameScreen::Race);
  input.pads.clear();
  pollEvents();
  EXPECT_EQ(keysDown(), kNone);

  GamepadState steering;
  steering.buttons[GLFW_GAMEPAD_BUTTON_DPAD_RIGHT] = true;
  GamepadState accelerating;
  accelerating.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = 1.0f;

  input.pads = {steering};
  EXPECT_EQ(keysDown(), kNone);  // read at the poll, not in between
  pollEvents();
  EXPECT_EQ(keysDown(), Keys{GLFW_KEY_RIGHT});

  input.pads = {steering, accelerating};
  pollEvents();
  EXPECT_EQ(keysDown(), (Keys{GLFW_KEY_RIGHT, GLFW_KEY_UP}));

  // Unplugged while held: its keys are released.
  input.pads = {accelerating};
  pollEvents();
  EXPECT_EQ(keysDown(), Keys{GLFW_KEY_UP});
  input.pads.clear();
  pollEvents();
  EXPECT_EQ(keysDown(), kNone);
}

}  // namespace
