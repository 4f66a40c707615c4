/*
 * After simulate, each now() but the first moves time on one step; onFrameStart runs before the
 * time is returned.
 */
#include "ScriptedInput.h"

#include <GLFW/glfw3.h>

void ScriptedInput::simulate(double step) {
  if (!simulated_) time_ = glfwGetTime();
  simulated_ = true;
  step_ = step;
  firstReading_ = true;
}

double ScriptedInput::now() {
  if (!simulated_) return glfwGetTime();
  if (!firstReading_) time_ += step_;
  firstReading_ = false;
  if (onFrameStart) onFrameStart();
  return time_;
}

void ScriptedInput::pollEvents() { glfwPollEvents(); }
