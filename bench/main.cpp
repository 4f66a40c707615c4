// vortrack_bench: plays races (or idles in the title menu) in a real window and reports what they
// cost. See --help, and the README for the soak and plot runs.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <malloc.h>

#include <cstdio>

#include "BenchOptions.h"
#include "Measure.h"
#include "RaceBench.h"
#include "Report.h"
#include "ScriptedInput.h"
#include "app/Application.h"
#include "app/TitleMenu.h"

namespace {

// One frame of the title menu as the main loop draws it: clear, the menu's Space test and
// drawing, swap. Drained with glFinish so the figure is the frame's whole cost.
void drawMenuFrame() {
  pollEvents();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  menuInput();
  menuDraw();
  glfwSwapBuffers(window);
  glFinish();
}

void measureMenu(BenchSummary& summary, CsvLog& csv) {
  for (int frame = 1; frame <= summary.options.frames; ++frame) {
    const double start = wallSeconds();
    drawMenuFrame();
    FrameRecord record;
    record.frame = frame;
    record.frameMs = (wallSeconds() - start) * 1000.0;
    record.residentMb = residentMegabytes();
    summary.frameMs.push_back(record.frameMs);
    csv.add(record);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // As the game's main: keep glibc from trimming the heap every frame.
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_MMAP_THRESHOLD, 256 << 20);

  BenchSummary summary;
  const int exitNow = parseBenchOptions(argc, argv, summary.options);
  if (exitNow >= 0) return exitNow;
  const BenchOptions& options = summary.options;
  printSettings(options);
  CsvLog csv(options.csv);
  if (csv.failed()) return 1;
  summary.residentStartMb = residentMegabytes();

  ScriptedInput input;
  inputSource = &input;
  startupOptions.width = options.width;
  startupOptions.height = options.height;
  startupOptions.fullscreen = false;
  openWindow(startupOptions);

  const double setUpStart = wallSeconds();
  setUpMenu();
  glFinish();
  summary.menuSetUpMs = (wallSeconds() - setUpStart) * 1000.0;
  drawMenuFrame();
  summary.firstMenuFrameSeconds = secondsSinceProcessStart();

  if (options.menu)
    measureMenu(summary, csv);
  else
    runRaceBench(input, summary, csv);
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) ++summary.glErrors;

  summary.residentEndMb = residentMegabytes();
  printSummary(summary);
  shutdown();
  return summary.glErrors == 0 ? 0 : 1;
}
