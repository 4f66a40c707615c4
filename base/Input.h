#pragma once
// The one edge through which the game reads time, the keyboard and gamepads. The default source
// reads GLFW (the clock, the game's window and GLFW's gamepad mappings); tests and the bench
// install their own source to drive menus and races without a person. It sits in base/ so that
// every subsystem, the vehicle included, reads keys the same way.
//
// A gamepad never reaches game code as such: the seam turns it into the keys the game already
// reads, so isKeyDown(key) is true while the key or its pad counterpart is held. In a race and
// on its score screen a key's counterparts are the pad controls bound to the same action
// (base/Controls.h), and the left stick for the steering keys; on the title they are those of
// the design's bindings:
//   left stick or d-pad left/right   Left / Right
//   right trigger or A               Up
//   left trigger or B                Down
//   X or right shoulder              Space
//   Start                            Space on the title, Escape in a race and on its score screen
//   Back                             Q on the title, Pause in a race
//   Y                                S on the title (the settings screen), R in a race
//   left shoulder                    O in a race
// On the settings screen the pad reads as a menu instead: d-pad or left stick up/down are Up
// and Down, left/right are Left and Right, A and Start are Enter, B and Back are Escape.
// Start and Back (and in a race whatever pauses or ends it) count only when pressed on the
// screen that shows, so a press that ends one screen does not also act on the next.
#include <vector>

struct GLFWwindow;

// What the game is showing, which decides what a pad's buttons mean. Set by the title menu
// (Title), the settings screen (Settings) and the race (Race, then ScoreScreen), and put back by
// the race driver and the tests, all through setShownScreen; read by isKeyDown.
enum class GameScreen { Title, Race, ScoreScreen, Settings };
GameScreen shownScreen();
void setShownScreen(GameScreen screen);

// One gamepad in GLFW's standard layout: indexed by GLFW_GAMEPAD_BUTTON_* and
// GLFW_GAMEPAD_AXIS_*. Sticks run from -1 to 1 (x to the right); triggers from -1 at rest to 1
// fully pulled.
struct GamepadState {
  bool buttons[15] = {};
  float axes[6] = {0.0f, 0.0f, 0.0f, 0.0f, -1.0f, -1.0f};
};

// How far the left stick must lean before it steers, so a resting pad steers nothing; and how
// far a trigger must be pulled (past half way) to count.
constexpr float kStickDeadZone = 0.3f;
constexpr float kTriggerPulled = 0.0f;

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Seconds since some fixed start, as glfwGetTime.
  virtual double now() = 0;
  // The calendar: seconds since 1970-01-01 00:00 UTC, as time(). Only the daily track and the
  // dates of the top-ten tables read it.
  virtual long long calendarSeconds();
  // Level test of a GLFW key code on the keyboard, as glfwGetKey(window, key) == GLFW_PRESS.
  virtual bool isKeyDown(int key) = 0;
  // Processes pending window events, as glfwPollEvents.
  virtual void pollEvents() = 0;
  // Replaces `pads` with the state of every gamepad connected now; read right after each
  // pollEvents, so pads plugged in or out are picked up. None unless a source has some.
  virtual void readGamepads(std::vector<GamepadState>& pads) { pads.clear(); }
  // Waits at most `seconds` for a window event, then processes what came, as
  // glfwWaitEventsTimeout: how a minimised window idles. A scripted source only polls.
  virtual void waitEvents(double seconds) {
    (void)seconds;
    pollEvents();
  }
  // True once after the window lost the keyboard focus or was minimised, since the last call.
  // A scripted source drives a window no player watches, whose focus other windows may take at
  // any time: it never reports one unless it scripts it.
  virtual bool takeDeactivation() { return false; }
};

// The source every read goes through; never null. Installed with setInputSource (which returns
// the source it replaces) by the race driver, the tests and the bench; read everywhere the game
// asks for time or keys.
InputSource* inputSource();
InputSource* setInputSource(InputSource* source);

// The GLFW-backed source that `inputSource` points at unless something else was installed.
InputSource& glfwInputSource();

// The window whose keys the GLFW source reads; null (no key is ever down, no pad is read) until
// the window is open. Set by whoever opens or closes the game's window.
void setInputWindow(GLFWwindow* window);

inline double currentTime() { return inputSource()->now(); }
// The key on the keyboard, or its counterpart on any connected pad as last polled.
bool isKeyDown(int key);

// A key first seen down after being up, for the screens' menus: one already held when the
// screen opens waits for a new press.
struct KeyEdge {
  int key;
  bool wasDown = true;
  bool pressed() {
    const bool down = isKeyDown(key);
    const bool result = down && !wasDown;
    wasDown = down;
    return result;
  }
};
// Whether any gamepad was connected at the last poll.
bool gamepadConnected();
// Processes window events and takes a new reading of the pads. A close signal received meanwhile
// (base/CloseSignals.h) becomes a close request on the window, as the close button makes one.
// A key tapped between two polls reads as down from the poll after the tap until the next one,
// so a loop polls once a frame, before it reads any key.
void pollEvents();
// The pads as the last poll read them: what a screen that binds pad controls looks at.
const std::vector<GamepadState>& polledGamepads();
// pollEvents after waiting at most `seconds` for an event.
void waitEvents(double seconds);
// The frame clock, on the source's clock: tickFrameClock gives the seconds since its last tick or
// restart, never clamped; restartFrameClock starts the next frame now, so a wait before a screen's
// first frame (a race's set-up, the title's) is not taken for a frame. The loop that runs the
// frames ticks it once a frame (the main loop, a race's loop); these two are its only writers.
float tickFrameClock();
void restartFrameClock();

// The request to end the program: the window's close button, Q on the title, or a close signal
// at a poll. requestClose is its one writer in the game (a test may clear it with false); every
// loop reads closeRequested and ends. Kept as the window's close flag while there is a window.
bool closeRequested();
void requestClose(bool close = true);

// True once after the window lost the keyboard focus (and has not got it back) or was minimised,
// since the last call; a race pauses then. Set by the window's events during a poll.
bool takeWindowDeactivation();
