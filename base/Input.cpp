#include "base/Input.h"

#include <GLFW/glfw3.h>

#include <bitset>
#include <ctime>

#include "base/CloseSignals.h"
#include "base/Controls.h"

static GameScreen currentScreen = GameScreen::Title;

GameScreen shownScreen() { return currentScreen; }
void setShownScreen(GameScreen screen) { currentScreen = screen; }

long long InputSource::calendarSeconds() { return static_cast<long long>(std::time(nullptr)); }

namespace {

GLFWwindow* keyWindow = nullptr;

// A focus loss or a minimise seen since takeWindowDeactivation last looked.
bool windowDeactivated = false;

// The keys pressed since the last poll of events (collected by the key callback), and those
// pressed up to the last poll, which the frame reads: a key pressed and released between two
// polls (a tap shorter than a frame, which a long frame such as the title's set-up makes likely)
// reads as down for that one frame instead of never.
using KeySet = std::bitset<GLFW_KEY_LAST + 1>;
KeySet pressedSincePoll;
KeySet pressedAtLastPoll;

bool isKey(int key) { return key >= 0 && key <= GLFW_KEY_LAST; }

void onKey(GLFWwindow*, int key, int, int action, int) {
  if (action == GLFW_PRESS && isKey(key)) pressedSincePoll.set(static_cast<size_t>(key));
}

class GlfwInput final : public InputSource {
 public:
  double now() override { return glfwGetTime(); }
  bool isKeyDown(int key) override {
    if (keyWindow == nullptr) return false;
    if (glfwGetKey(keyWindow, key) == GLFW_PRESS) return true;
    return isKey(key) && pressedAtLastPoll.test(static_cast<size_t>(key));
  }
  void pollEvents() override {
    glfwPollEvents();
    pressedAtLastPoll = pressedSincePoll;
    pressedSincePoll.reset();
  }
  // The presses seen while waiting count at the poll that follows.
  void waitEvents(double seconds) override { glfwWaitEventsTimeout(seconds); }
  bool takeDeactivation() override {
    const bool deactivated = windowDeactivated;
    windowDeactivated = false;
    return deactivated;
  }
  void readGamepads(std::vector<GamepadState>& pads) override {
    pads.clear();
    // GLFW is up once the window is; every slot is asked each time, which is what picks up pads
    // plugged in or out meanwhile (GLFW notices them while polling events).
    if (keyWindow == nullptr) return;
    for (int jid = GLFW_JOYSTICK_1; jid <= GLFW_JOYSTICK_LAST; ++jid) {
      GLFWgamepadstate state;
      if (!glfwJoystickIsGamepad(jid) || !glfwGetGamepadState(jid, &state)) continue;
      GamepadState pad;
      for (int b = 0; b <= GLFW_GAMEPAD_BUTTON_LAST; ++b) pad.buttons[b] = state.buttons[b] == GLFW_PRESS;
      for (int a = 0; a <= GLFW_GAMEPAD_AXIS_LAST; ++a) pad.axes[a] = state.axes[a];
      pads.push_back(pad);
    }
  }
};

// The pads as last polled; kept between polls so the buffer is reused.
std::vector<GamepadState> pads;

// A screen-dependent button: held now, and on which screen its current press began.
struct LatchedButton {
  int button;
  bool held = false;
  GameScreen pressedOn = GameScreen::Title;

  void update() {
    bool down = false;
    for (const GamepadState& pad : pads) down = down || pad.buttons[button];
    if (down && !held) pressedOn = currentScreen;
    held = down;
  }
  bool counts() const { return held && pressedOn == currentScreen; }
};

// Every button latches; the screen-dependent ones read their latch: Start, Back and Y on the
// title, A, B, Start and Back on the settings screen (so the press that opened it does not act
// on it), and in a race the buttons bound to pausing and ending it.
LatchedButton latches[GLFW_GAMEPAD_BUTTON_LAST + 1] = {{0}, {1}, {2},  {3},  {4},  {5},  {6}, {7},
                                                       {8}, {9}, {10}, {11}, {12}, {13}, {14}};
LatchedButton& startButton = latches[GLFW_GAMEPAD_BUTTON_START];
LatchedButton& backButton = latches[GLFW_GAMEPAD_BUTTON_BACK];
LatchedButton& yButton = latches[GLFW_GAMEPAD_BUTTON_Y];
LatchedButton& aButton = latches[GLFW_GAMEPAD_BUTTON_A];
LatchedButton& bButton = latches[GLFW_GAMEPAD_BUTTON_B];

// A focus that comes back before the game looked cancels the loss: a window mapped without a
// window manager gets a focus-out and a focus-in at once.
void onFocus(GLFWwindow*, int focused) { windowDeactivated = !focused; }
void onIconify(GLFWwindow*, int iconified) {
  if (iconified) windowDeactivated = true;
}

// The pad on the settings screen, which reads as a menu.
bool padHoldsInMenu(const GamepadState& pad, int key) {
  const bool* b = pad.buttons;
  const float* a = pad.axes;
  switch (key) {
    case GLFW_KEY_UP:
      return a[GLFW_GAMEPAD_AXIS_LEFT_Y] < -kStickDeadZone || b[GLFW_GAMEPAD_BUTTON_DPAD_UP];
    case GLFW_KEY_DOWN:
      return a[GLFW_GAMEPAD_AXIS_LEFT_Y] > kStickDeadZone || b[GLFW_GAMEPAD_BUTTON_DPAD_DOWN];
    case GLFW_KEY_LEFT:
      return a[GLFW_GAMEPAD_AXIS_LEFT_X] < -kStickDeadZone || b[GLFW_GAMEPAD_BUTTON_DPAD_LEFT];
    case GLFW_KEY_RIGHT:
      return a[GLFW_GAMEPAD_AXIS_LEFT_X] > kStickDeadZone || b[GLFW_GAMEPAD_BUTTON_DPAD_RIGHT];
    default:
      return false;
  }
}

bool padControlHeld(const GamepadState& pad, int control) {
  if (control == kPadLeftTrigger) return pad.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] > kTriggerPulled;
  if (control == kPadRightTrigger) return pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] > kTriggerPulled;
  return pad.buttons[control];
}

// The pad outside the menus: each action's pad controls read as its key, the left stick as the
// steering keys. The title reads the design's bindings (its keys are not the race's); pausing
// counts only in a race and ending it only past the title, each by a press made on that screen.
bool padHoldsBound(int key) {
  const bool onTitle = currentScreen == GameScreen::Title;
  const Controls& bindings = onTitle ? Controls::design() : controls();
  const Action action = bindings.actionOfKey(key);
  if (action == Action::Count) return false;
  if (action == Action::Pause && currentScreen != GameScreen::Race) return false;
  if (action == Action::EndRace && onTitle) return false;
  const bool latched = action == Action::Pause || action == Action::EndRace;
  const PadSet set = bindings.pad(action);
  for (int control = 0; control < kPadControlCount; ++control) {
    if ((set & padBit(control)) == 0) continue;
    if (latched && control <= GLFW_GAMEPAD_BUTTON_LAST) {
      if (latches[control].counts()) return true;
      continue;
    }
    for (const GamepadState& pad : pads)
      if (padControlHeld(pad, control)) return true;
  }
  for (const GamepadState& pad : pads) {
    const float x = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X];
    if (action == Action::SteerLeft && x < -kStickDeadZone) return true;
    if (action == Action::SteerRight && x > kStickDeadZone) return true;
  }
  return false;
}

}  // namespace

InputSource& glfwInputSource() {
  static GlfwInput source;
  return source;
}

void setInputWindow(GLFWwindow* window) {
  keyWindow = window;
  windowDeactivated = false;
  pressedSincePoll.reset();
  pressedAtLastPoll.reset();
  if (window != nullptr) {
    glfwSetKeyCallback(window, onKey);
    glfwSetWindowFocusCallback(window, onFocus);
    glfwSetWindowIconifyCallback(window, onIconify);
  }
}

static InputSource* installedSource = &glfwInputSource();

InputSource* inputSource() { return installedSource; }
InputSource* setInputSource(InputSource* source) {
  InputSource* previous = installedSource;
  installedSource = source;
  return previous;
}

bool isKeyDown(int key) {
  if (installedSource->isKeyDown(key)) return true;
  const bool onTitle = currentScreen == GameScreen::Title;
  if (currentScreen == GameScreen::Settings) {
    if (key == GLFW_KEY_ENTER) return aButton.counts() || startButton.counts();
    if (key == GLFW_KEY_ESCAPE) return bButton.counts() || backButton.counts();
    for (const GamepadState& pad : pads)
      if (padHoldsInMenu(pad, key)) return true;
    return false;
  }
  if (key == GLFW_KEY_S && onTitle && yButton.counts()) return true;
  if (key == GLFW_KEY_SPACE && onTitle && startButton.counts()) return true;
  if (key == GLFW_KEY_Q && onTitle && backButton.counts()) return true;
  return padHoldsBound(key);
}

void pollEvents() {
  installedSource->pollEvents();
  // A close signal reaches every loop the way the window's close button does.
  if (closeSignal() != 0) requestClose();
  installedSource->readGamepads(pads);
  for (LatchedButton& button : latches) button.update();
}

const std::vector<GamepadState>& polledGamepads() { return pads; }

void waitEvents(double seconds) {
  installedSource->waitEvents(seconds);
  pollEvents();
}

bool takeWindowDeactivation() { return installedSource->takeDeactivation(); }

namespace {

// The last tick or restart of the frame clock.
double frameStart = 0.0;
// The close request while there is no window to hold it.
bool closeWithoutWindow = false;

}  // namespace

float tickFrameClock() {
  const double now = currentTime();
  const float seconds = static_cast<float>(now - frameStart);
  frameStart = now;
  return seconds;
}

void restartFrameClock() { frameStart = currentTime(); }

bool closeRequested() {
  return keyWindow != nullptr ? glfwWindowShouldClose(keyWindow) != 0 : closeWithoutWindow;
}

void requestClose(bool close) {
  if (keyWindow != nullptr)
    glfwSetWindowShouldClose(keyWindow, close ? GLFW_TRUE : GLFW_FALSE);
  else
    closeWithoutWindow = close;
}

bool gamepadConnected() { return !pads.empty(); }
