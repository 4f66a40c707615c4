#include "support/GLContext.h"

#include <GLFW/glfw3.h>

#include <string>

#include "app/Application.h"

namespace testsupport {

namespace {
GLFWwindow* testWindow = nullptr;
}

bool ensureGLContext(int width, int height) {
  if (testWindow == nullptr) {
    if (!glfwInit()) return false;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    testWindow = glfwCreateWindow(width, height, "Vortrack tests", nullptr, nullptr);
    if (testWindow == nullptr) return false;
    glfwMakeContextCurrent(testWindow);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) return false;
    glGetError();
    window = testWindow;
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

}  // namespace testsupport

void GLTest::SetUp() {
  ASSERT_TRUE(testsupport::ensureGLContext()) << "no OpenGL 3.3 core context (is DISPLAY set?)";
  testsupport::drainGLErrors();
}

void GLTest::TearDown() {
  EXPECT_EQ(testsupport::drainGLErrors(), "") << "GL errors left behind";
}
