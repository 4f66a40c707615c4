#pragma once
// The scripted input source with a clock that stands still: tests set `time`, `keys` and `pads`
// between frames.
#include "base/ScriptedInput.h"

namespace testsupport {

class ScriptedInput : public ::ScriptedInput {
 public:
  ScriptedInput() : ::ScriptedInput(0.0) {}
};

}  // namespace testsupport
