// shader_probe VERT FRAG [GEOM]: opens a hidden GL 3.3 core window and builds one program from
// the given files, so the tests can watch the fatal paths of the shader loader from outside.
// Prints "linked" and exits 0 when the program was built.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdio>

#include "render/Shader.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  if (!glfwInit()) return 3;
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* probeWindow = glfwCreateWindow(64, 64, "shader probe", nullptr, nullptr);
  if (probeWindow == nullptr) return 4;
  glfwMakeContextCurrent(probeWindow);
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) return 5;
  glGetError();

  Shader* shader = argc == 3 ? new Shader(argv[1], argv[2]) : new Shader(argv[1], argv[2], argv[3]);
  std::printf("linked %u\n", shader->program.id());
  delete shader;
  glfwTerminate();
  return 0;
}
