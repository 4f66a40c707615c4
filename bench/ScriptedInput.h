#pragma once
// The bench's side of the game's input seam: keys held by a script instead of a person, and a
// clock that either runs for real (the menu idles as a player sees it) or is simulated, moving on
// by a fixed step at every frame so that physics and the track come out the same on every run.
#include <functional>
#include <set>

#include "base/Input.h"

class ScriptedInput : public InputSource {
 public:
  // Uses the GLFW clock until simulate() is called.
  ScriptedInput() = default;

  // From now on each frame lasts exactly `step` seconds of game time: the first reading after
  // this call returns the current simulated time, every later one a step more.
  void simulate(double step);
  // Called at every clock reading of the simulated clock (the race reads it once per frame, at
  // the frame's start); may change the held keys for the frame that begins.
  std::function<void()> onFrameStart;

  void hold(int key) { held_.insert(key); }
  void release(int key) { held_.erase(key); }
  void releaseAll() { held_.clear(); }
  bool holding(int key) const { return held_.count(key) != 0; }

  double now() override;
  bool isKeyDown(int key) override { return held_.count(key) != 0; }
  void pollEvents() override;

 private:
  std::set<int> held_;
  bool simulated_ = false;
  bool firstReading_ = true;
  double step_ = 0.0;
  double time_ = 0.0;
};
