#include "base/Input.h"

#include <GLFW/glfw3.h>

#include <bitset>
#include <ctime>

#include "base/CloseSignals.h"

GameScreen shownScreen = GameScreen::Title;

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
    if (down && !held) pressedOn = shownScreen;
    held = down;
  }
  bool counts() const { return held && pressedOn == shownScreen; }
};

LatchedButton startButton{GLFW_GAMEPAD_BUTTON_START};
LatchedButton backButton{GLFW_GAMEPAD_BUTTON_BACK};
LatchedButton yButton{GLFW_GAMEPAD_BUTTON_Y};
// The settings screen's buttons: A and B latch too, so the press that opened the screen from
// the title (or drove a race) does not act on it.
LatchedButton aButton{GLFW_GAMEPAD_BUTTON_A};
LatchedButton bButton{GLFW_GAMEPAD_BUTTON_B};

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

bool padHolds(const GamepadState& pad, int key) {
  const bool* b = pad.buttons;
  const float* a = pad.axes;
  switch (key) {
    case GLFW_KEY_LEFT:
      return a[GLFW_GAMEPAD_AXIS_LEFT_X] < -kStickDeadZone || b[GLFW_GAMEPAD_BUTTON_DPAD_LEFT];
    case GLFW_KEY_RIGHT:
      return a[GLFW_GAMEPAD_AXIS_LEFT_X] > kStickDeadZone || b[GLFW_GAMEPAD_BUTTON_DPAD_RIGHT];
    case GLFW_KEY_UP:
      return a[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] > kTriggerPulled || b[GLFW_GAMEPAD_BUTTON_A];
    case GLFW_KEY_DOWN:
      return a[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] > kTriggerPulled || b[GLFW_GAMEPAD_BUTTON_B];
    case GLFW_KEY_SPACE:
      return b[GLFW_GAMEPAD_BUTTON_X] || b[GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER];
    default:
      return false;
  }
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

InputSource* inputSource = &glfwInputSource();

bool isKeyDown(int key) {
  if (inputSource->isKeyDown(key)) return true;
  const bool onTitle = shownScreen == GameScreen::Title;
  if (shownScreen == GameScreen::Settings) {
    if (key == GLFW_KEY_ENTER) return aButton.counts() || startButton.counts();
    if (key == GLFW_KEY_ESCAPE) return bButton.counts() || backButton.counts();
    for (const GamepadState& pad : pads)
      if (padHoldsInMenu(pad, key)) return true;
    return false;
  }
  if (key == GLFW_KEY_S && onTitle && yButton.counts()) return true;
  if (key == GLFW_KEY_PAUSE && shownScreen == GameScreen::Race && backButton.counts()) return true;
  if (key == GLFW_KEY_R && shownScreen == GameScreen::Race && yButton.counts()) return true;
  if (key == GLFW_KEY_SPACE && onTitle && startButton.counts()) return true;
  if (key == GLFW_KEY_ESCAPE && !onTitle && startButton.counts()) return true;
  if (key == GLFW_KEY_Q && onTitle && backButton.counts()) return true;
  for (const GamepadState& pad : pads)
    if (padHolds(pad, key)) return true;
  return false;
}

void pollEvents() {
  inputSource->pollEvents();
  // A close signal reaches every loop the way the window's close button does.
  if (closeSignal != 0) requestClose();
  inputSource->readGamepads(pads);
  for (LatchedButton* button : {&startButton, &backButton, &yButton, &aButton, &bButton}) button->update();
}

void waitEvents(double seconds) {
  inputSource->waitEvents(seconds);
  pollEvents();
}

bool takeWindowDeactivation() { return inputSource->takeDeactivation(); }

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

bool closeRequested() { return keyWindow != nullptr ? glfwWindowShouldClose(keyWindow) != 0 : closeWithoutWindow; }

void requestClose(bool close) {
  if (keyWindow != nullptr)
    glfwSetWindowShouldClose(keyWindow, close ? GLFW_TRUE : GLFW_FALSE);
  else
    closeWithoutWindow = close;
}

bool gamepadConnected() { return !pads.empty(); }
