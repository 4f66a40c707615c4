#pragma once
// An input source under a test's control: the clock, the keys held and the pads connected are
// plain fields the test sets between frames.
#include <set>
#include <vector>

#include "base/Input.h"

namespace testsupport {

class ScriptedInput : public InputSource {
 public:
  double now() override { return time; }
  bool isKeyDown(int key) override { return keys.count(key) > 0; }
  void pollEvents() override {}
  void readGamepads(std::vector<GamepadState>& out) override { out = pads; }

  double time = 0.0;
  std::set<int> keys;
  std::vector<GamepadState> pads;
};

}  // namespace testsupport
