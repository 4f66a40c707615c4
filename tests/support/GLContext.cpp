#include "support/GLContext.h"

#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/Application.h"
#include "base/Input.h"

namespace testsupport {

namespace {

GLFWwindow* testWindow = nullptr;

void reportGlfwError(int code, const char* description) {
  std::fprintf(stderr, "GLFW error %d: %s\n", code, description);
}

// One attempt at the hidden window with its context; null (after GLFW printed why) on failure.
GLFWwindow* openHiddenWindow(int width, int height) {
  if (!glfwInit()) return nullptr;
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* opened = glfwCreateWindow(width, height, "Vortrack tests", nullptr, nullptr);
  if (opened == nullptr) glfwTerminate();
  return opened;
}

}  // namespace

bool ensureGLContext(int width, int height) {
  if (testWindow == nullptr) {
    glfwSetErrorCallback(reportGlfwError);
    // The X server is shared with other tests that open and close windows at the same moment;
    // an Xvfb started without -noreset refuses connections while it resets after its last client
    // left, so a refused connection is retried a few times before the test fails.
    for (int attempt = 0; attempt < 4 && testWindow == nullptr; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
      testWindow = openHiddenWindow(width, height);
    }
    if (testWindow == nullptr) return false;
    glfwMakeContextCurrent(testWindow);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) return false;
    glGetError();
    window = testWindow;
    setInputWindow(testWindow);
    windowWidth = width;
    windowHeight = height;
  }
  glfwMakeContextCurrent(testWindow);
  return true;
}

std::string drainGLErrors() {
  std::string errors;
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
    errors += (errors.empty() ? "" : ", ") + std::to_string(error);
  return errors;
}

void releaseGame() {
  if (testWindow != nullptr) glfwMakeContextCurrent(testWindow);
  shutdown();
  testWindow = nullptr;
}

}  // namespace testsupport

void GLTest::SetUp() {
  ASSERT_TRUE(testsupport::ensureGLContext()) << "no OpenGL 3.3 core context (is DISPLAY set?)";
  testsupport::drainGLErrors();
}

void GLTest::TearDown() { EXPECT_EQ(testsupport::drainGLErrors(), "") << "GL errors left behind"; }
