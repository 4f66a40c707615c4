// vortrack_bench [frames] [width height]: runs the title menu for real in a hidden window and
// prints what it cost: the menu's set-up, the time per frame (drawing plus swap, with the GL
// pipeline drained so the figure is the frame's whole cost) and the process's peak memory.
// Run it from the run-time tree (build/), with DISPLAY set; time is read from the clock, keys
// come from a source of our own so no person is needed.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/Application.h"
#include "base/Input.h"
#include "base/Sound.h"
#include "app/TitleMenu.h"

namespace {

// The clock of the GLFW source, and no key ever down: the menu idles as a player would see it.
class IdleInput : public InputSource {
 public:
  double now() override { return glfwGetTime(); }
  bool isKeyDown(int) override { return false; }
  void pollEvents() override { glfwPollEvents(); }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t index = static_cast<size_t>(p * static_cast<double>(values.size() - 1));
  return values[index];
}

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  StartupOptions options;
  options.width = argc > 3 ? std::atoi(argv[2]) : 1280;
  options.height = argc > 3 ? std::atoi(argv[3]) : 720;
  options.fullscreen = false;
  startupOptions = options;

  IdleInput input;
  inputSource = &input;
  openWindow(options);

  const auto setUpStart = std::chrono::steady_clock::now();
  setUpMenu();
  glFinish();
  const double setUpSeconds = secondsSince(setUpStart);

  std::vector<double> frameMs;
  frameMs.reserve(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    menuInput();
    menuDraw();
    glfwSwapBuffers(window);
    glFinish();
    frameMs.push_back(secondsSince(start) * 1000.0);
  }
  const GLenum error = glGetError();

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  double sum = 0.0;
  for (double ms : frameMs) sum += ms;
  // The first frame compiles the programs on the driver's side; it is reported on its own.
  std::printf("menu %dx%d, %d frames\n", options.width, options.height, frames);
  std::printf("set-up          %8.1f ms (sound %s)\n", setUpSeconds * 1000.0,
              SoundSystem::soundEnabled ? "on" : "off");
  std::printf("first frame     %8.2f ms\n", frameMs.front());
  std::printf("frame mean      %8.2f ms\n", sum / static_cast<double>(frameMs.size()));
  std::printf("frame median    %8.2f ms\n", percentile(frameMs, 0.5));
  std::printf("frame p95       %8.2f ms\n", percentile(frameMs, 0.95));
  std::printf("peak memory     %8.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::printf("GL error        %s\n", error == GL_NO_ERROR ? "none" : "yes");

  shutdown();
  return error == GL_NO_ERROR ? 0 : 1;
}
