#include "base/Input.h"

#include <GLFW/glfw3.h>

namespace {

GLFWwindow* keyWindow = nullptr;

class GlfwInput final : public InputSource {
 public:
  double now() override { return glfwGetTime(); }
  bool isKeyDown(int key) override { return keyWindow != nullptr && glfwGetKey(keyWindow, key) == GLFW_PRESS; }
  void pollEvents() override { glfwPollEvents(); }
};

}  // namespace

InputSource& glfwInputSource() {
  static GlfwInput source;
  return source;
}

void setInputWindow(GLFWwindow* window) { keyWindow = window; }

InputSource* inputSource = &glfwInputSource();
