#pragma once
// The player's controls: which keyboard key and which pad controls do each player action.
// Everything that reads a driving key asks here (controls().key(Action::Accelerate)), so a
// rebound key drives the race, the ship, the autopilot and scripted input alike.
//
// What callers rely on:
// - Every action has exactly one key, and no key does two actions.
// - Escape always ends a race and leaves a screen: no other action can take it, and a key bound
//   to ending the race is an addition to Escape, never a replacement.
// - A few keys are never bound (Enter, F1, F2, F7, F11, F12): the screens and the whole game
//   keep them.
// - Pad controls are the 15 buttons of GLFW's standard layout and the two triggers; an action
//   may have none, one or several of them. The left stick always steers as well.
// - A key bound to a player action does that action only: debug keys (debugKeyDown) give it up.
#include <cstdint>
#include <string>

enum class Action {
  Accelerate,
  Brake,
  SteerLeft,
  SteerRight,
  Boost,
  Pause,
  Rescue,
  EndRace,
  LookBack,
  CloseCamera,
  ChaseCamera,
  DetachedCamera,
  HideGhost,
  Count
};
constexpr int kActionCount = static_cast<int>(Action::Count);

// Pad controls: GLFW_GAMEPAD_BUTTON_* (0 to 14), then the triggers.
constexpr int kPadLeftTrigger = 15;
constexpr int kPadRightTrigger = 16;
constexpr int kPadControlCount = 17;
// A set of pad controls, one bit per control.
using PadSet = uint32_t;
constexpr PadSet padBit(int control) { return PadSet{1} << control; }

// The action's name in the settings file ("accelerate", "steer_left") and on the controls screen
// ("Accelerate", "Steer left").
const char* actionFileName(Action action);
const char* actionLabel(Action action);

// "Up", "W", "Left shift", "F5", "Keypad 4" for a GLFW key code, and the reverse (any letter
// case); empty, or -1, for what has no name here.
std::string keyName(int key);
int keyFromName(const std::string& name);
// "A", "Right shoulder", "D-pad left", "Left trigger", and the reverse; "None" for an empty set.
std::string padControlName(int control);
int padControlFromName(const std::string& name);
std::string padSetName(PadSet pads);

// Why a key cannot be bound to an action, or null when it can.
const char* keyRefusal(Action action, int key);

struct Controls {
  int keys[kActionCount];
  PadSet pads[kActionCount];
  // The debug keys of a race (camera, track shifts, render switches) act; off, P pauses instead.
  bool debugKeys = true;
  // How fast the steering follows its keys, in percent of the design's rate (50 to 150).
  int steeringSensitivity = 100;

  // The design's keys: the arrows, Space, Pause, R (rescue), Escape, O, I, K, J and V.
  Controls();
  static const Controls& design();

  int key(Action action) const { return keys[static_cast<int>(action)]; }
  PadSet pad(Action action) const { return pads[static_cast<int>(action)]; }
  // The action `key` is bound to, or Action::Count.
  Action actionOfKey(int key) const;
  // The action whose pad set holds `control`, or Action::Count.
  Action actionOfPad(int control) const;

  // What binding a key or a pad control did: bound (it was free), swapped (`other` had it and
  // now has the action's former key or controls), refused (`why` says so; nothing changed).
  struct Outcome {
    enum Kind { Bound, Swapped, Refused } kind = Bound;
    Action other = Action::Count;
    const char* why = nullptr;
  };
  Outcome bindKey(Action action, int key);
  // The action's pad controls become `control` alone.
  Outcome bindPad(Action action, int control);
  // Keys and pad controls back to the design's; the other lines stay.
  void resetBindings();

  bool operator==(const Controls& other) const;
  bool operator!=(const Controls& other) const { return !(*this == other); }
};

// The controls in effect this run; the design's until useControls points elsewhere (null: the
// design's again), which returns the bindings used before. Set once by the settings
// (app/Settings.cpp) to their own; read by everything that reads a player's key.
const Controls& controls();
const Controls* useControls(const Controls* bindings);

// The action's key is down (or one of its pad controls, through base/Input.h). Ending the race
// also reads Escape.
bool actionDown(Action action);
// A debug key of a race: down, debug keys on, and the key bound to no player action.
bool debugKeyDown(int key);
// A debug key that would act now if it were down (as debugKeyDown, without reading the key).
bool debugKeyActive(int key);
// P pauses a race too when the debug keys are off and P does no player action.
bool pKeyPauses();
// The driving keys for a line that names them: "Arrow-Keys" while they are the design's, else
// accelerate, brake, left and right as "W/S/A/D".
std::string drivingKeysText();
// The keys and pad controls that pause and resume a race, for a line that names them:
// "Pause (pad: Back)", "Pause or P (pad: Back)", "Tab".
std::string pauseKeysText();
