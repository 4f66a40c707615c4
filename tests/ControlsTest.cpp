// The player's bindings: the [controls] table of the settings file and what becomes of a bad
// entry, binding on the controls screen (free, swapped, refused), the key names, and pads and
// debug keys read through the bindings.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "app/ControlsFile.h"
#include "app/Settings.h"
#include "base/Controls.h"
#include "base/Input.h"
#include "support/Printed.h"
#include "support/ScriptedInput.h"

namespace {

using testsupport::lineCount;
using testsupport::printedBy;

// Just a name for the parser to put in its messages; the text itself comes from the tests.
const char* const kFile = "/home/player/.config/vortrack/settings.toml";

TEST(ControlsFileTest, EachEntryIsReadOrReportedAndKeepsItsDefault) {
  using Change = std::function<void(Controls&)>;
  // Writes the key straight into the table instead of calling bindKey(), so the expected result
  // doesn't depend on the swapping rules. The action and key are captured by value because the
  // returned function outlives this call.
  const auto setKey = [](Action a, int k) {
    return [a, k](Controls& c) { c.keys[static_cast<int>(a)] = k; };
  };
  // The entries of a file affect one another. With accelerate and boost both "W", boost falls back
  // to Space; a steer_left = "Space" in the same file then clashes with that and falls back to
  // Left, which makes two messages. The printed texts are fragments, so most cases leave out the
  // file name.
  const struct {
    const char* what;
    const char* text;
    Change expected;                   // applied to the defaults
    std::vector<std::string> printed;  // each in one line of its own
  } cases[] = {
      {"no table", "[display]\nvsync = false\n", [](Controls&) {}, {}},
      {"an empty table", "[controls]\n", [](Controls&) {}, {}},
      {"good names, any letter case",
       "[controls]\naccelerate = \"W\"\nbrake = \"s\"\nsteer_left = \"Left shift\"\nsteer_right = \"keypad "
       "6\"\n"
       "end_race = \"E\"\ndebug_keys = false\nsteering_sensitivity = 150\nwhat_is_this = \"Q\"\n"
       "[controls.pad]\nboost = [\"Guide\", \"Right stick press\"]\nrescue = []\nlook_back = \"None\"\n",
       [](Controls& c) {
         // The unknown entry what_is_this changes nothing and prints nothing, as this case expects
         // no messages.
         c.keys[static_cast<int>(Action::Accelerate)] = GLFW_KEY_W;
         c.keys[static_cast<int>(Action::Brake)] = GLFW_KEY_S;
         c.keys[static_cast<int>(Action::SteerLeft)] = GLFW_KEY_LEFT_SHIFT;
         c.keys[static_cast<int>(Action::SteerRight)] = GLFW_KEY_KP_6;
         c.keys[static_cast<int>(Action::EndRace)] = GLFW_KEY_E;
         c.debugKeys = false;
         c.steeringSensitivity = 150;
         // A pad binding is a set of bits, one for each control. The list in the file replaces the
         // default set and doesn't add to it, and both an empty list and "None" give the empty
         // set.
         c.pads[static_cast<int>(Action::Boost)] =
             padBit(GLFW_GAMEPAD_BUTTON_GUIDE) | padBit(GLFW_GAMEPAD_BUTTON_RIGHT_THUMB);
         c.pads[static_cast<int>(Action::Rescue)] = 0;
         c.pads[static_cast<int>(Action::LookBack)] = 0;
       },
       {}},
      {"a swap of two defaults",
       "[controls]\naccelerate = \"Space\"\nboost = \"Up\"\n",
       [=](Controls& c) {
         // Each key is the other action's default, yet both are accepted because the file moves
         // both. Boost = "Up" on its own is refused in a later case, since accelerate still holds
         // Up there.
         setKey(Action::Accelerate, GLFW_KEY_SPACE)(c);
         setKey(Action::Boost, GLFW_KEY_UP)(c);
       },
       {}},
      {"an unknown key name",
       "[controls]\nboost = \"Hyperspace\"\n",
       [](Controls&) {},
       {std::string(kFile) + ": ignoring controls.boost = 'Hyperspace' (not a key name), using Space"}},
      {"not a string",
       "[controls]\nbrake = 40\n",
       [](Controls&) {},
       {"ignoring controls.brake = 40 (not a key name), using Down"}},
      {"Escape for another action",
       "[controls]\nboost = \"Escape\"\n",
       [](Controls&) {},
       {"controls.boost = 'Escape' (Escape always ends the race), using Space"}},
      {"a key the game keeps",
       "[controls]\npause = \"F12\"\n",
       [](Controls&) {},
       {"controls.pause = 'F12' (the game keeps that key), using Pause"}},
      {"a key bound twice: the later action keeps its default",
       "[controls]\naccelerate = \"W\"\nboost = \"W\"\n",
       setKey(Action::Accelerate, GLFW_KEY_W),
       {"controls.boost = 'W' (W is bound to accelerate), using Space"}},
      {"another action's default",
       "[controls]\nboost = \"Up\"\n",
       [](Controls&) {},
       {"controls.boost = 'Up' (Up is bound to accelerate), using Space"}},
      {"a default given back that another entry took",
       "[controls]\naccelerate = \"W\"\nboost = \"W\"\nsteer_left = \"Space\"\n",
       setKey(Action::Accelerate, GLFW_KEY_W),
       {"controls.boost = 'W' (W is bound to accelerate), using Space",
        "controls.steer_left = 'Space' (Space is bound to boost), using Left"}},
      {"a pad control bound twice",
       "[controls.pad]\nbrake = [\"Left shoulder\"]\n",
       [](Controls&) {},
       {"controls.pad.brake = [ 'Left shoulder' ] (Left shoulder is bound to look_back), using Left trigger "
        "or B"}},
      {"an unknown pad control",
       "[controls.pad]\nboost = [\"X\", \"Turbo\"]\n",
       [](Controls&) {},
       {"controls.pad.boost = [ 'X', 'Turbo' ] (not a list of pad controls), using X or Right shoulder"}},
      {"out of range",
       "[controls]\nsteering_sensitivity = 40\ndebug_keys = \"no\"\n",
       [](Controls&) {},
       {"controls.steering_sensitivity = 40 (not a valid value), using 100",
        "controls.debug_keys = 'no' (not a valid value), using true"}},
      {"not a table", "controls = 3\n", [](Controls&) {}, {"ignoring controls = 3 (not a table)"}},
      {"not TOML: the settings report it", "[controls\naccelerate = \"W\"\n", [](Controls&) {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Controls read;
    // The parser runs inside printedBy() so that its messages are caught as text; the result
    // leaves the lambda through the captured variable.
    const std::string printed = printedBy([&] { read = parseControls(c.text, kFile); });
    Controls expected;
    c.expected(expected);
    EXPECT_TRUE(read == expected);
    // Repeats the comparison for each action by name, so that a failure tells which binding
    // differs and not just that something does.
    for (int a = 0; a < kActionCount; ++a) {
      EXPECT_EQ(keyName(read.keys[a]), keyName(expected.keys[a])) << actionFileName(static_cast<Action>(a));
      EXPECT_EQ(padSetName(read.pads[a]), padSetName(expected.pads[a]))
          << actionFileName(static_cast<Action>(a));
    }
    // The count and the search work together: the search finds a missing message, the count an
    // unexpected extra one.
    EXPECT_EQ(lineCount(printed), static_cast<int>(c.printed.size())) << printed;
    for (const std::string& line : c.printed) EXPECT_NE(printed.find(line), std::string::npos) << printed;
  }
}

TEST(ControlsFileTest, WhatIsWrittenReadsBackAndTheSettingsFileCarriesIt) {
  Settings values;
  // A reference into the settings, so that what is bound here is part of what formatSettings()
  // writes.
  Controls& c = values.controls;
  c.bindKey(Action::Accelerate, GLFW_KEY_W);
  // This key is written by its name and not as its character, so the quoted string needs no
  // escaping.
  c.bindKey(Action::SteerLeft, GLFW_KEY_BACKSLASH);
  c.bindKey(Action::EndRace, GLFW_KEY_KP_SUBTRACT);
  // The left trigger is Brake's by default, so this is a swap: Brake ends up with B, X and the
  // right shoulder, and the file has to carry a list of several controls.
  c.bindPad(Action::Boost, kPadLeftTrigger);
  // An empty set must be written out as such; an entry left out would come back as the default.
  c.pads[static_cast<int>(Action::Rescue)] = 0;
  c.debugKeys = false;
  c.steeringSensitivity = 75;
  const std::string text = formatSettings(values);
  EXPECT_NE(text.find("accelerate = \"W\""), std::string::npos) << text;
  EXPECT_NE(text.find("steer_left = \"Backslash\""), std::string::npos) << text;
  std::string printed;
  Settings back;
  printed = printedBy([&] { back = parseSettings(text, kFile); });
  // No message means that the reader accepted each entry the writer made.
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(back == values);
  EXPECT_TRUE(parseSettings(formatSettings(Settings()), kFile) == Settings());
}

TEST(ControlsTest, BindingAKeyOrAPadControlIsFreeSwappedOrRefused) {
  using Kind = Controls::Outcome::Kind;
  // Action::Count stands for no other action, and otherKey is then unused. A refused swap still
  // names the action that holds the key: End race asking for Space reports Boost, while both keep
  // what they had.
  const struct {
    const char* what;
    Action action;
    int key;
    Kind kind;
    Action other;
    int actionKey, otherKey;  // afterwards
  } cases[] = {
      {"a free key", Action::Accelerate, GLFW_KEY_W, Kind::Bound, Action::Count, GLFW_KEY_W, 0},
      {"its own key", Action::Boost, GLFW_KEY_SPACE, Kind::Bound, Action::Count, GLFW_KEY_SPACE, 0},
      {"another action's key swaps", Action::Accelerate, GLFW_KEY_SPACE, Kind::Swapped, Action::Boost,
       GLFW_KEY_SPACE, GLFW_KEY_UP},
      {"Escape for another action", Action::Boost, GLFW_KEY_ESCAPE, Kind::Refused, Action::Count,
       GLFW_KEY_SPACE, 0},
      {"a key the game keeps", Action::Boost, GLFW_KEY_F1, Kind::Refused, Action::Count, GLFW_KEY_SPACE, 0},
      {"a swap that would hand Escape on", Action::EndRace, GLFW_KEY_SPACE, Kind::Refused, Action::Boost,
       GLFW_KEY_ESCAPE, GLFW_KEY_SPACE},
      {"ending the race by another key", Action::EndRace, GLFW_KEY_E, Kind::Bound, Action::Count, GLFW_KEY_E,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the defaults, so the cases don't depend on their order.
    Controls controls;
    const Controls::Outcome outcome = controls.bindKey(c.action, c.key);
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.other, c.other);
    // A reason is given exactly when the binding is refused.
    EXPECT_EQ(outcome.why != nullptr, c.kind == Kind::Refused);
    EXPECT_EQ(controls.key(c.action), c.actionKey);
    // Count is no real action and has no key to look up.
    if (c.other != Action::Count) {
      EXPECT_EQ(controls.key(c.other), c.otherKey);
    }
  }

  Controls controls;
  // The new control replaces Accelerate's whole set. Boost loses X, keeps the right shoulder and
  // receives the right trigger and A, which were Accelerate's.
  const Controls::Outcome swapped = controls.bindPad(Action::Accelerate, GLFW_GAMEPAD_BUTTON_X);
  EXPECT_EQ(swapped.kind, Kind::Swapped);
  EXPECT_EQ(swapped.other, Action::Boost);
  EXPECT_EQ(padSetName(controls.pad(Action::Accelerate)), "X");
  EXPECT_EQ(padSetName(controls.pad(Action::Boost)), "Right trigger or A or Right shoulder");
  // No action holds Guide by default, so nothing has to be swapped.
  EXPECT_EQ(controls.bindPad(Action::Accelerate, GLFW_GAMEPAD_BUTTON_GUIDE).kind, Kind::Bound);
  // Set to something other than the default, so that a reset reaching beyond the bindings would
  // show.
  controls.debugKeys = false;
  controls.resetBindings();
  Controls expected;
  expected.debugKeys = false;
  EXPECT_TRUE(controls == expected) << "reset gives the bindings back, the other lines stay";
}

TEST(ControlsTest, EveryNamedKeyAndPadControlReadsBackByItsNameAndNoNameIsTwice) {
  std::set<std::string> names;
  int named = 0;
  for (int k = 0; k <= GLFW_KEY_LAST; ++k) {
    const std::string name = keyName(k);
    // The codes up to GLFW_KEY_LAST have gaps, and a code that is no key has an empty name.
    if (name.empty()) continue;
    ++named;
    EXPECT_EQ(keyFromName(name), k) << name;
    // insert() reports false for a name already in the set, so two keys sharing a name fail here.
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  // The loop skips keys without a name, so a name gone missing would pass unnoticed but for this
  // count.
  EXPECT_EQ(named, 120) << "every GLFW key but the unknown one";
  for (int p = 0; p < kPadControlCount; ++p) EXPECT_EQ(padControlFromName(padControlName(p)), p);
  for (const char* unknown : {"", "Upp", "F26", "Keypad 10", "\xff"})
    EXPECT_EQ(keyFromName(unknown), -1) << unknown;
  // Every default is a key the binding itself would accept.
  for (int a = 0; a < kActionCount; ++a)
    EXPECT_EQ(keyRefusal(static_cast<Action>(a), Controls::design().keys[a]), nullptr);
}

// Pads and debug keys read through the bindings in effect.
class BoundInputTest : public ::testing::Test {
 protected:
  // The input source and the bindings are global pointers, here aimed at this fixture's members.
  // useControls() returns the bindings used before, which TearDown needs to put back.
  void SetUp() override {
    setInputSource(&input);
    before = useControls(&bindings);
    setShownScreen(GameScreen::Race);
    // A first poll without pads, so that a button held later is a new press in the race.
    pollEvents();
  }
  void TearDown() override {
    // The pads are emptied and polled while the scripted source is still in place, so no held
    // button is left for the next test.
    input.pads.clear();
    pollEvents();
    // Both pointers must leave the members before the fixture is destroyed.
    useControls(before);
    setInputSource(&glfwInputSource());
    setShownScreen(GameScreen::Title);
  }
  // Replaces the pads with a single one holding only this button, so a button held before counts
  // as released. The poll is what makes the new state take effect.
  void holdButton(int button) {
    GamepadState pad;
    pad.buttons[button] = true;
    input.pads = {pad};
    pollEvents();
  }
  void releasePads() {
    // The pad stays connected with nothing pressed, unlike in TearDown, where there is no pad at
    // all.
    input.pads = {GamepadState()};
    pollEvents();
  }

  testsupport::ScriptedInput input;
  Controls bindings;
  const Controls* before = nullptr;
};

TEST_F(BoundInputTest, ARePressedPadControlDoesItsNewActionInARaceAndTheTitleKeepsTheDesigns) {
  bindings.bindKey(Action::Accelerate, GLFW_KEY_W);
  bindings.bindPad(Action::Accelerate, GLFW_GAMEPAD_BUTTON_LEFT_BUMPER);  // look back takes A and the trigger
  holdButton(GLFW_GAMEPAD_BUTTON_LEFT_BUMPER);
  EXPECT_TRUE(actionDown(Action::Accelerate));
  // No key is held: the pad control reads as the key its action is bound to, so it shows up as W
  // and not as Up.
  EXPECT_TRUE(isKeyDown(GLFW_KEY_W));
  EXPECT_FALSE(isKeyDown(GLFW_KEY_UP)) << "Up is nobody's now";
  EXPECT_FALSE(actionDown(Action::LookBack));
  holdButton(GLFW_GAMEPAD_BUTTON_A);
  // The swap gave look back the controls Accelerate had, A among them.
  EXPECT_TRUE(actionDown(Action::LookBack));
  EXPECT_FALSE(actionDown(Action::Accelerate));

  // The title reads the pad as designed: A is Up there, whatever the race binds.
  setShownScreen(GameScreen::Title);
  EXPECT_TRUE(isKeyDown(GLFW_KEY_UP));
  EXPECT_FALSE(isKeyDown(GLFW_KEY_W));
}

TEST_F(BoundInputTest, AButtonBoundToPausingCountsOnlyWhenPressedInTheRace) {
  // Y was Rescue's and Back was Pause's, so the two trade.
  bindings.bindPad(Action::Pause, GLFW_GAMEPAD_BUTTON_Y);
  setShownScreen(GameScreen::Title);
  holdButton(GLFW_GAMEPAD_BUTTON_Y);
  setShownScreen(GameScreen::Race);
  // The same button stays down across the change of screen with no release between, so it must not
  // count as a press in the race.
  holdButton(GLFW_GAMEPAD_BUTTON_Y);
  EXPECT_FALSE(actionDown(Action::Pause)) << "the Y that opened something on the title";
  releasePads();
  holdButton(GLFW_GAMEPAD_BUTTON_Y);
  EXPECT_TRUE(actionDown(Action::Pause));
  EXPECT_FALSE(actionDown(Action::Rescue)) << "rescue gave Y up for Back";
  holdButton(GLFW_GAMEPAD_BUTTON_BACK);
  EXPECT_TRUE(actionDown(Action::Rescue));
}

TEST_F(BoundInputTest, EscapeEndsTheRaceWhateverElseDoesAndDebugKeysGiveWayToBoundOnes) {
  bindings.bindKey(Action::EndRace, GLFW_KEY_E);
  // Keys are read from the source directly, so these changes need no poll, unlike those of the
  // pads.
  input.keys = {GLFW_KEY_ESCAPE};
  EXPECT_TRUE(actionDown(Action::EndRace));
  input.keys = {GLFW_KEY_E};
  EXPECT_TRUE(actionDown(Action::EndRace));

  // All three are held for the rest of the test; from here on only the bindings and the debug
  // switch change the answers.
  input.keys = {GLFW_KEY_W, GLFW_KEY_A, GLFW_KEY_P};
  EXPECT_TRUE(debugKeyDown(GLFW_KEY_W));
  // With the debug keys on, P doesn't pause.
  EXPECT_FALSE(pKeyPauses());
  bindings.bindKey(Action::Accelerate, GLFW_KEY_W);
  EXPECT_FALSE(debugKeyDown(GLFW_KEY_W)) << "W accelerates now";
  // Only the bound key loses its debug use; A is bound to nothing and keeps it.
  EXPECT_TRUE(debugKeyDown(GLFW_KEY_A));
  bindings.debugKeys = false;
  EXPECT_FALSE(debugKeyDown(GLFW_KEY_A));
  EXPECT_FALSE(debugKeyActive(GLFW_KEY_F9));
  EXPECT_TRUE(pKeyPauses());
  // The debug keys are still off and P is still held, so the binding alone takes the pausing away.
  bindings.bindKey(Action::Boost, GLFW_KEY_P);
  EXPECT_FALSE(pKeyPauses()) << "P boosts now";
}

TEST_F(BoundInputTest, TheLinesThatNameKeysNameTheBoundOnes) {
  EXPECT_EQ(pauseKeysText(), "Pause (pad: Back)");
  EXPECT_EQ(drivingKeysText(), "Arrow-Keys");
  // The text follows pKeyPauses(): P is named as a pause key only once the debug keys are off.
  bindings.debugKeys = false;
  EXPECT_EQ(pauseKeysText(), "Pause or P (pad: Back)");
  bindings.bindKey(Action::Pause, GLFW_KEY_TAB);
  // With no pad control bound, the part in brackets disappears too.
  bindings.pads[static_cast<int>(Action::Pause)] = 0;
  EXPECT_EQ(pauseKeysText(), "Tab or P");
  // The four arrows have a short name together. One key changed is enough to have each listed, in
  // the order accelerate, brake, left, right.
  bindings.bindKey(Action::Accelerate, GLFW_KEY_W);
  EXPECT_EQ(drivingKeysText(), "W/Down/Left/Right");
}

}  // namespace
