/*
 * Shows the key and pad bindings as a menu and changes them in settings.controls.
 * runControlsScreen loops until Escape or a close request: each turn polls input, picks out new
 * presses, hands them to a ControlsScreen and draws the text from its lines method. The waiting
 * flag decides where a press goes: normally it moves the selection or chooses a line, but after an
 * action is chosen the next one goes to pressKey or pressPad, which ends the wait.
 */
#include "app/ControlsScreen.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <bitset>

#include "app/Application.h"
#include "app/Display.h"
#include "app/Settings.h"
#include "base/Input.h"
#include "render/FrameControl.h"
#include "render/TextRenderer.h"

namespace {

using Game::TextLine;

const glm::vec3 kWhite(1.0f);
const glm::vec3 kGold(1.0f, 0.8f, 0.2f);
const glm::vec3 kGrey(0.75f);

// The line below the actions. It is not an Action, so selected must be compared with it before
// being cast to one.
constexpr int kResetLine = kActionCount;

// outcome.other is Action::Count when no second action is involved. A refusal leaves the switch,
// and other then picks between the two texts below it.
std::string outcomeText(Action action, const Controls::Outcome& outcome, const std::string& pressed,
                        const std::string& theirsNow) {
  const std::string label = actionLabel(action);
  switch (outcome.kind) {
    case Controls::Outcome::Bound:
      return label + ": " + pressed;
    case Controls::Outcome::Swapped:
      return label + ": " + pressed + ". " + actionLabel(outcome.other) + " had it and now has " + theirsNow;
    case Controls::Outcome::Refused:
      break;
  }
  if (outcome.other != Action::Count)
    return pressed + " is " + actionLabel(outcome.other) + "'s and stays so: " + outcome.why;
  return label + " cannot have " + pressed + ": " + outcome.why;
}

}  // namespace

// Stops at the first and last line instead of wrapping round. The selection is fixed during a
// wait, because the awaited press binds to the selected action.
void ControlsScreen::move(int direction) {
  if (waiting) return;
  selected = std::clamp(selected + direction, 0, kResetLine);
}

void ControlsScreen::choose() {
  if (selected == kResetLine) {
    settings.controls.resetBindings();
    message = "Every key and pad control is back to its default";
    return;
  }
  waiting = true;
  message = std::string("Press a key or a pad button for ") + actionLabel(static_cast<Action>(selected)) +
            "  (Escape: keep it)";
}

// The first key ends the wait even when it is refused; to try another, the line must be chosen
// again.
void ControlsScreen::pressKey(int key) {
  if (!waiting) return;
  waiting = false;
  const Action action = static_cast<Action>(selected);
  // Escape cancels the wait for every action but EndRace, where it goes to bindKey like other
  // keys.
  if (key == GLFW_KEY_ESCAPE && action != Action::EndRace) {
    message.clear();
    return;
  }
  const Controls::Outcome outcome = settings.controls.bindKey(action, key);
  // Read after bindKey, so that after a swap it names the other action's new key.
  const std::string theirs =
      outcome.other != Action::Count ? keyName(settings.controls.key(outcome.other)) : "";
  message = outcomeText(action, outcome, keyName(key), theirs);
}

void ControlsScreen::pressPad(int control) {
  if (!waiting) return;
  waiting = false;
  const Action action = static_cast<Action>(selected);
  const Controls::Outcome outcome = settings.controls.bindPad(action, control);
  const std::string theirs =
      outcome.other != Action::Count ? padSetName(settings.controls.pad(outcome.other)) : "";
  message = outcomeText(action, outcome, padControlName(control), theirs);
}

// Heights are counted from the bottom of the framebuffer, so rows are subtracted from h: with s =
// 1 and a height of 1080 the first action is at 810 and the next at 760.
std::vector<TextLine> ControlsScreen::lines() const {
  const float h = static_cast<float>(framebufferHeight());
  const float s = Game::overlayScale(framebufferWidth(), framebufferHeight());
  const float size = 0.6f * s;
  std::vector<TextLine> out;
  out.push_back({"Controls", 100.0f * s, h - 120.0f * s, 1.2f * s, kWhite});
  out.push_back({"Key", 480.0f * s, h - 210.0f * s, size, kGrey});
  out.push_back({"Pad", 920.0f * s, h - 210.0f * s, size, kGrey});
  for (int i = 0; i <= kResetLine; ++i) {
    const bool chosen = i == selected;
    const glm::vec3 colour = chosen ? kGold : kWhite;
    const float y = h - (270.0f + 50.0f * static_cast<float>(i)) * s;
    // The chosen line is marked by more than its colour.
    if (chosen) out.push_back({">", 60.0f * s, y, size, kGold});
    if (i == kResetLine) {
      out.push_back({"Reset to defaults", 100.0f * s, y, size, colour});
      break;
    }
    const Action action = static_cast<Action>(i);
    out.push_back({actionLabel(action), 100.0f * s, y, size, colour});
    const bool asking = chosen && waiting;
    std::string key = asking ? "..." : keyName(settings.controls.key(action));
    if (action == Action::EndRace && settings.controls.key(action) != GLFW_KEY_ESCAPE && !asking)
      key += " or Escape";
    out.push_back({key, 480.0f * s, y, size, colour});
    // A long list of pad controls (the file may name many) is drawn smaller to end in the picture.
    const std::string pads = asking ? "..." : padSetName(settings.controls.pad(action));
    // The column starts at 920 and leaves 40 free at the right, both times s. With s = 1 and a
    // width of 1920 the room is 960, so names 1200 wide at 0.6 are drawn at 0.48.
    const float room = static_cast<float>(framebufferWidth()) - 960.0f * s;
    const float width = textWidth(pads, size);
    out.push_back({pads, 920.0f * s, y, width > room ? size * room / width : size, colour});
  }
  if (!message.empty()) out.push_back({message, 100.0f * s, 100.0f * s, 0.55f * s, kGold});
  out.push_back({"Up/Down: choose    Enter: bind a key or pad button    Escape: back", 100.0f * s, 45.0f * s,
                 0.55f * s, kGrey});
  return out;
}

void runControlsScreen() {
  ControlsScreen screen;
  // What was held at the last look, so only a new press acts: the Enter that opened the screen
  // or started the wait is still down then.
  std::bitset<GLFW_KEY_LAST + 1> keysHeld;
  // With everything marked as held, the first look finds no new press and records what is really
  // down.
  keysHeld.set();
  PadSet padsHeld = ~PadSet{0};
  KeyEdge up_{GLFW_KEY_UP}, down_{GLFW_KEY_DOWN}, enter_{GLFW_KEY_ENTER}, escape_{GLFW_KEY_ESCAPE};
  for (;;) {
    pollEvents();
    followWindow();
    if (closeRequested()) break;
    int keyPressed = -1;
    for (int key = GLFW_KEY_SPACE; key <= GLFW_KEY_LAST; ++key) {
      // The keyboard itself: on this screen the pad reads as menu keys, which must not bind.
      const bool down = !keyName(key).empty() && inputSource()->isKeyDown(key);
      // When several keys go down in one frame the lowest code is taken; the others count as held
      // and act only after being let go.
      if (down && !keysHeld.test(static_cast<size_t>(key)) && keyPressed < 0) keyPressed = key;
      keysHeld.set(static_cast<size_t>(key), down);
    }
    PadSet padsDown = 0;
    for (const GamepadState& pad : polledGamepads())
      for (int control = 0; control < kPadControlCount; ++control) {
        // Triggers are axes and count as pressed past a threshold. Other controls index buttons by
        // their number, so the two orders have to agree.
        const bool down =
            control == kPadLeftTrigger    ? pad.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] > kTriggerPulled
            : control == kPadRightTrigger ? pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] > kTriggerPulled
                                          : pad.buttons[control];
        if (down) padsDown |= padBit(control);
      }
    // Down now but not at the last look: held 0010 and down 0110 give 0100.
    const PadSet padsPressed = padsDown & ~padsHeld;
    padsHeld = padsDown;

    // The menu keys, with the pad's menu reading (d-pad or stick, A for Enter, B for Escape), are
    // looked at every frame so that a key bound while waiting does not also act as one after.
    const bool up = up_.pressed(), down = down_.pressed(), enter = enter_.pressed(),
               leave = escape_.pressed();
    // During a wait Escape goes to pressKey and does not close the screen. A key wins over a pad
    // control pressed in the same frame.
    if (screen.waiting) {
      if (keyPressed >= 0) {
        screen.pressKey(keyPressed);
      } else if (padsPressed != 0) {
        int control = 0;
        while ((padsPressed & padBit(control)) == 0) ++control;
        screen.pressPad(control);
      }
    } else {
      if (leave) break;
      if (up) screen.move(-1);
      if (down) screen.move(1);
      // Alt+Enter switches fullscreen.
      if (enter && !(isKeyDown(GLFW_KEY_LEFT_ALT) || isKeyDown(GLFW_KEY_RIGHT_ALT))) {
        screen.choose();
        // The pad button that started the wait binds only once let go and pressed again.
        padsHeld = ~PadSet{0};
      }
    }
    // Nothing is drawn while minimised; the wait keeps the loop from spinning, and input is still
    // polled each turn.
    if (windowMinimised()) {
      waitEvents(0.1);
      continue;
    }
    useFlatDrawState();
    setClearColour(0.0f, 0.0f, 0.0f, 0.0f);
    clearFrame();
    for (const TextLine& line : screen.lines())
      renderText(line.text, line.x, line.y, line.scale, line.colour);
    presentFrame();
  }
}
