/*
 * Maps each player action to one keyboard key and a set of pad controls, and turns keys and pad
 * controls into names and back. A constant table holds the design's bindings; a Controls object
 * starts as a copy of them and is then changed by bindKey and bindPad, which swap with the former
 * holder so that a key or control does not end up on two actions. Key changes pass through
 * keyRefusal first. The functions that answer for the running game read whichever Controls
 * useControls installed last, or the design's when none is.
 */
#include "base/Controls.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cctype>
#include <string>

#include "base/Input.h"

namespace {

struct ActionInfo {
  const char* fileName;
  const char* label;
  int key;
  PadSet pads;
};

// Rows stand in the order of enum Action, because info and resetBindings index by the enum's
// value. A new action needs its row at the same position; a missing row would still compile,
// leaving null names and key 0 at the end.
const ActionInfo kActions[kActionCount] = {
    {"accelerate", "Accelerate", GLFW_KEY_UP, padBit(kPadRightTrigger) | padBit(GLFW_GAMEPAD_BUTTON_A)},
    {"brake", "Brake", GLFW_KEY_DOWN, padBit(kPadLeftTrigger) | padBit(GLFW_GAMEPAD_BUTTON_B)},
    {"steer_left", "Steer left", GLFW_KEY_LEFT, padBit(GLFW_GAMEPAD_BUTTON_DPAD_LEFT)},
    {"steer_right", "Steer right", GLFW_KEY_RIGHT, padBit(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT)},
    {"boost", "Boost", GLFW_KEY_SPACE,
     padBit(GLFW_GAMEPAD_BUTTON_X) | padBit(GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER)},
    {"pause", "Pause", GLFW_KEY_PAUSE, padBit(GLFW_GAMEPAD_BUTTON_BACK)},
    {"rescue", "Rescue", GLFW_KEY_R, padBit(GLFW_GAMEPAD_BUTTON_Y)},
    {"end_race", "End race", GLFW_KEY_ESCAPE, padBit(GLFW_GAMEPAD_BUTTON_START)},
    {"look_back", "Look back", GLFW_KEY_O, padBit(GLFW_GAMEPAD_BUTTON_LEFT_BUMPER)},
    {"close_camera", "Close camera", GLFW_KEY_I, 0},
    {"chase_camera", "Chase camera", GLFW_KEY_K, 0},
    {"detached_camera", "Detached camera", GLFW_KEY_J, 0},
    {"hide_ghost", "Hide ghost", GLFW_KEY_V, 0},
};

// Action::Count is not a valid argument: it would index one past the last row.
const ActionInfo& info(Action action) { return kActions[static_cast<int>(action)]; }

struct NamedKey {
  int key;
  const char* name;
};

// Keys whose name is not their own character; letters and digits are named by themselves.
const NamedKey kNamedKeys[] = {
    {GLFW_KEY_SPACE, "Space"},
    {GLFW_KEY_APOSTROPHE, "Apostrophe"},
    {GLFW_KEY_COMMA, "Comma"},
    {GLFW_KEY_MINUS, "Minus"},
    {GLFW_KEY_PERIOD, "Period"},
    {GLFW_KEY_SLASH, "Slash"},
    {GLFW_KEY_SEMICOLON, "Semicolon"},
    {GLFW_KEY_EQUAL, "Equal"},
    {GLFW_KEY_LEFT_BRACKET, "Left bracket"},
    {GLFW_KEY_BACKSLASH, "Backslash"},
    {GLFW_KEY_RIGHT_BRACKET, "Right bracket"},
    {GLFW_KEY_GRAVE_ACCENT, "Grave accent"},
    {GLFW_KEY_WORLD_1, "World 1"},
    {GLFW_KEY_WORLD_2, "World 2"},
    {GLFW_KEY_ESCAPE, "Escape"},
    {GLFW_KEY_ENTER, "Enter"},
    {GLFW_KEY_TAB, "Tab"},
    {GLFW_KEY_BACKSPACE, "Backspace"},
    {GLFW_KEY_INSERT, "Insert"},
    {GLFW_KEY_DELETE, "Delete"},
    {GLFW_KEY_RIGHT, "Right"},
    {GLFW_KEY_LEFT, "Left"},
    {GLFW_KEY_DOWN, "Down"},
    {GLFW_KEY_UP, "Up"},
    {GLFW_KEY_PAGE_UP, "Page up"},
    {GLFW_KEY_PAGE_DOWN, "Page down"},
    {GLFW_KEY_HOME, "Home"},
    {GLFW_KEY_END, "End"},
    {GLFW_KEY_CAPS_LOCK, "Caps lock"},
    {GLFW_KEY_SCROLL_LOCK, "Scroll lock"},
    {GLFW_KEY_NUM_LOCK, "Num lock"},
    {GLFW_KEY_PRINT_SCREEN, "Print screen"},
    {GLFW_KEY_PAUSE, "Pause"},
    {GLFW_KEY_KP_DECIMAL, "Keypad decimal"},
    {GLFW_KEY_KP_DIVIDE, "Keypad divide"},
    {GLFW_KEY_KP_MULTIPLY, "Keypad multiply"},
    {GLFW_KEY_KP_SUBTRACT, "Keypad subtract"},
    {GLFW_KEY_KP_ADD, "Keypad add"},
    {GLFW_KEY_KP_ENTER, "Keypad enter"},
    {GLFW_KEY_KP_EQUAL, "Keypad equal"},
    {GLFW_KEY_LEFT_SHIFT, "Left shift"},
    {GLFW_KEY_LEFT_CONTROL, "Left control"},
    {GLFW_KEY_LEFT_ALT, "Left alt"},
    {GLFW_KEY_LEFT_SUPER, "Left super"},
    {GLFW_KEY_RIGHT_SHIFT, "Right shift"},
    {GLFW_KEY_RIGHT_CONTROL, "Right control"},
    {GLFW_KEY_RIGHT_ALT, "Right alt"},
    {GLFW_KEY_RIGHT_SUPER, "Right super"},
    {GLFW_KEY_MENU, "Menu"},
};

// Indexed by control number: GLFW's buttons 0 to 14 in their own order, then the triggers as 15
// and 16.
const char* const kPadNames[kPadControlCount] = {"A",
                                                 "B",
                                                 "X",
                                                 "Y",
                                                 "Left shoulder",
                                                 "Right shoulder",
                                                 "Back",
                                                 "Start",
                                                 "Guide",
                                                 "Left stick press",
                                                 "Right stick press",
                                                 "D-pad up",
                                                 "D-pad right",
                                                 "D-pad down",
                                                 "D-pad left",
                                                 "Left trigger",
                                                 "Right trigger"};

bool sameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  // Both strings must end together, so a prefix does not match: "Page" against "Page up" stops at
  // i = 4, where b still has a space.
  return i == a.size() && b[i] == '\0';
}

// Not owned: the object given to useControls must outlive its use here. Null stands for the
// design's bindings.
const Controls* bound = nullptr;

}  // namespace

const char* actionFileName(Action action) { return info(action).fileName; }
const char* actionLabel(Action action) { return info(action).label; }

std::string keyName(int key) {
  // GLFW's codes for letters and digits are their ASCII characters (capitals for letters), so the
  // code itself is the name.
  if ((key >= GLFW_KEY_A && key <= GLFW_KEY_Z) || (key >= GLFW_KEY_0 && key <= GLFW_KEY_9))
    return std::string(1, static_cast<char>(key));
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F25) return "F" + std::to_string(key - GLFW_KEY_F1 + 1);
  if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return "Keypad " + std::to_string(key - GLFW_KEY_KP_0);
  for (const NamedKey& named : kNamedKeys)
    if (named.key == key) return named.name;
  // The empty name is also how keyRefusal recognises a key that cannot be bound.
  return std::string();
}

int keyFromName(const std::string& name) {
  // Accepts either case: "w" becomes 'W', 87, which is GLFW_KEY_W. Other single characters fall
  // through and end as -1, since the names below are all longer.
  if (name.size() == 1) {
    const int c = std::toupper(static_cast<unsigned char>(name[0]));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  // Compares with what keyName produces, so the two directions cannot drift apart.
  for (int key = GLFW_KEY_F1; key <= GLFW_KEY_F25; ++key)
    if (sameName(name, keyName(key).c_str())) return key;
  for (int key = GLFW_KEY_KP_0; key <= GLFW_KEY_KP_9; ++key)
    if (sameName(name, keyName(key).c_str())) return key;
  for (const NamedKey& named : kNamedKeys)
    if (sameName(name, named.name)) return named.key;
  return -1;
}

std::string padControlName(int control) {
  return control >= 0 && control < kPadControlCount ? kPadNames[control] : "";
}

int padControlFromName(const std::string& name) {
  for (int control = 0; control < kPadControlCount; ++control)
    if (sameName(name, kPadNames[control])) return control;
  return -1;
}

std::string padSetName(PadSet pads) {
  // With the design's bindings, Accelerate reads "Right trigger or A". A control left out of the
  // order below would be missing from the text though its bit is set.
  std::string out;
  // The triggers first: they are what a pad player reaches for to drive.
  const int order[kPadControlCount] = {
      kPadRightTrigger, kPadLeftTrigger, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  for (int control : order) {
    if ((pads & padBit(control)) == 0) continue;
    if (!out.empty()) out += " or ";
    out += kPadNames[control];
  }
  return out.empty() ? "None" : out;
}

// The reasons are string literals, so an Outcome may keep the pointer. Escape passes for EndRace
// because the switch does not list it.
const char* keyRefusal(Action action, int key) {
  if (keyName(key).empty()) return "not a key the game knows";
  if (key == GLFW_KEY_ESCAPE && action != Action::EndRace) return "Escape always ends the race";
  switch (key) {
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
    case GLFW_KEY_F1:
    case GLFW_KEY_F2:
    case GLFW_KEY_F7:
    case GLFW_KEY_F11:
    case GLFW_KEY_F12:
      return "the game keeps that key";
    default:
      return nullptr;
  }
}

Controls::Controls() { resetBindings(); }

const Controls& Controls::design() {
  static const Controls defaults;
  return defaults;
}

void Controls::resetBindings() {
  for (int a = 0; a < kActionCount; ++a) {
    keys[a] = kActions[a].key;
    pads[a] = kActions[a].pads;
  }
}

Action Controls::actionOfKey(int key) const {
  for (int a = 0; a < kActionCount; ++a)
    if (keys[a] == key) return static_cast<Action>(a);
  return Action::Count;
}

Action Controls::actionOfPad(int control) const {
  // Checked before padBit, where a negative or too large shift would be undefined.
  if (control < 0 || control >= kPadControlCount) return Action::Count;
  for (int a = 0; a < kActionCount; ++a)
    if ((pads[a] & padBit(control)) != 0) return static_cast<Action>(a);
  return Action::Count;
}

// With the design's keys, binding Boost to Up gives Accelerate the Space key and reports Swapped
// with Accelerate as the other action.
Controls::Outcome Controls::bindKey(Action action, int key) {
  Outcome outcome;
  if (const char* why = keyRefusal(action, key)) {
    outcome.kind = Outcome::Refused;
    outcome.why = why;
    return outcome;
  }
  const int a = static_cast<int>(action);
  const Action other = actionOfKey(key);
  // Binding an action to the key it already has also ends here, as Bound.
  if (other == Action::Count || other == action) {
    keys[a] = key;
    return outcome;
  }
  outcome.other = other;
  // The other action would take this one's key: Escape stays with ending the race.
  if (const char* why = keyRefusal(other, keys[a])) {
    // Example: EndRace holds Escape and asks for R. Rescue would receive Escape, so the swap is
    // refused before either key is written; outcome.other still names Rescue.
    outcome.kind = Outcome::Refused;
    outcome.why = why;
    return outcome;
  }
  // The other action must take the old key before the next line overwrites it, or both would hold
  // the new one.
  keys[static_cast<int>(other)] = keys[a];
  keys[a] = key;
  outcome.kind = Outcome::Swapped;
  return outcome;
}

// With the design's set, binding Boost to A leaves Boost with A alone, and Accelerate, which had
// the right trigger and A, with the right trigger, X and the right shoulder.
Controls::Outcome Controls::bindPad(Action action, int control) {
  Outcome outcome;
  if (control < 0 || control >= kPadControlCount) {
    outcome.kind = Outcome::Refused;
    outcome.why = "not a pad control the game knows";
    return outcome;
  }
  const int a = static_cast<int>(action);
  const PadSet bit = padBit(control);
  const Action other = actionOfPad(control);
  // Taken before the set is overwritten. If the action already held this control, its remaining
  // controls go to no one; if it had none, the other action simply loses the control.
  const PadSet former = pads[a] & ~bit;
  pads[a] = bit;
  if (other != Action::Count && other != action) {
    PadSet& theirs = pads[static_cast<int>(other)];
    theirs = (theirs & ~bit) | former;
    outcome.kind = Outcome::Swapped;
    outcome.other = other;
  }
  return outcome;
}

bool Controls::operator==(const Controls& o) const {
  for (int a = 0; a < kActionCount; ++a)
    if (keys[a] != o.keys[a] || pads[a] != o.pads[a]) return false;
  return debugKeys == o.debugKeys && steeringSensitivity == o.steeringSensitivity;
}

const Controls& controls() { return bound != nullptr ? *bound : Controls::design(); }
const Controls* useControls(const Controls* bindings) {
  // Handing the returned pointer back to useControls restores the earlier bindings, null included.
  const Controls* before = bound;
  bound = bindings;
  return before;
}

bool actionDown(Action action) {
  // Read apart from the binding, so Escape still ends the race after EndRace has moved to another
  // key.
  if (action == Action::EndRace && isKeyDown(GLFW_KEY_ESCAPE)) return true;
  // No pad set is read here: isKeyDown also reports an action's key as down while one of its pad
  // controls is held.
  return isKeyDown(controls().key(action));
}

// Follows the bindings in effect: a debug key taken by an action falls silent, and acts again once
// the action moves away.
bool debugKeyActive(int key) { return controls().debugKeys && controls().actionOfKey(key) == Action::Count; }

bool debugKeyDown(int key) { return debugKeyActive(key) && isKeyDown(key); }

std::string drivingKeysText() {
  const Action driving[] = {Action::Accelerate, Action::Brake, Action::SteerLeft, Action::SteerRight};
  std::string text;
  bool design = true;
  for (Action action : driving) {
    // Only these four keys count; a rebound Boost still gives "Arrow-Keys".
    design = design && controls().key(action) == Controls::design().key(action);
    text += (text.empty() ? "" : "/") + keyName(controls().key(action));
  }
  return design ? "Arrow-Keys" : text;
}

std::string pauseKeysText() {
  std::string text = keyName(controls().key(Action::Pause));
  // When Pause itself is bound to P, pKeyPauses is false, so P is not named twice.
  if (pKeyPauses()) text += " or P";
  const PadSet pad = controls().pad(Action::Pause);
  if (pad != 0) text += " (pad: " + padSetName(pad) + ")";
  return text;
}

// Never true together with debugKeyActive for P, as the two need opposite values of debugKeys.
bool pKeyPauses() { return !controls().debugKeys && controls().actionOfKey(GLFW_KEY_P) == Action::Count; }
