#pragma once
// An input source driven by a script instead of a person: a clock that advances by a fixed step
// on every reading (or stands still with a step of 0, for a script that sets `time` itself), the
// keys held down and the pads connected, which a per-frame callback may change. Tests and
// the bench install it as inputSource to play menus and races through the game's own loops.
#include <functional>
#include <set>
#include <vector>

#include "base/Controls.h"
#include "base/Input.h"

class ScriptedInput : public InputSource {
 public:
  explicit ScriptedInput(double step = 1.0 / 60.0) : step(step) {}

  // Every reading is one frame: the callback sees the frame's number (0 for the first reading)
  // and may change `keys`; the clock then moves on by `step`.
  double now() override {
    if (onFrame) onFrame(frame);
    ++frame;
    const double reading = time;
    time += step;
    return reading;
  }
  // The system's calendar unless `calendar` is set.
  long long calendarSeconds() override { return calendar >= 0 ? calendar : InputSource::calendarSeconds(); }
  bool isKeyDown(int key) override { return keys.count(key) > 0; }
  void pollEvents() override {
    if (alsoPoll) alsoPoll();
  }
  void readGamepads(std::vector<GamepadState>& out) override { out = pads; }

  // Holds or releases the key bound to a player action now (base/Controls.h).
  void hold(Action action) { keys.insert(controls().key(action)); }
  void release(Action action) { keys.erase(controls().key(action)); }

  double step;
  double time = 0.0;
  int frame = 0;
  long long calendar = -1;
  std::set<int> keys;
  std::vector<GamepadState> pads;
  std::function<void(int)> onFrame;
  // Called on every poll; the bench hands the window's own event processing in here.
  std::function<void()> alsoPoll;
};
