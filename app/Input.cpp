/*
 * Serves the clock, keys and events from GLFW through one shared source, installed as the default.
 */
#include "app/Input.h"

#include <GLFW/glfw3.h>

#include "app/Application.h"

namespace {

class GlfwInput final : public InputSource {
 public:
  double now() override { return glfwGetTime(); }
  // Without a window every key reads as up, since glfwGetKey needs one.
  bool isKeyDown(int key) override { return window != nullptr && glfwGetKey(window, key) == GLFW_PRESS; }
  void pollEvents() override { glfwPollEvents(); }
};

}  // namespace

InputSource& glfwInputSource() {
  static GlfwInput source;
  return source;
}

InputSource* inputSource = &glfwInputSource();
