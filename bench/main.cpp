// vortrack_bench: plays races (or idles in the title menu) in a real window and reports what they
// cost. See --help, and the README for the soak and plot runs.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "BenchOptions.h"
#include "Measure.h"
#include "RaceBench.h"
#include "Report.h"
#include "app/Application.h"
#include "app/CacheWarmUp.h"
#include "app/Settings.h"
#include "app/TitleMenu.h"
#include "base/Heap.h"
#include "base/ScriptedInput.h"
#include "render/RaceRenderer.h"

namespace {

// One frame of the main loop (a title-menu frame while no Space is held), drained with glFinish
// so that its time is the frame's whole cost.
void drawMenuFrame() {
  runMainLoopFrame();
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
    summary.frameMs.add(record.frameMs);
    csv.add(record);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // As the game's main.
  prepareHeap(kStartUpHeapReserve);

  BenchSummary summary;
  const int exitNow = parseBenchOptions(argc, argv, summary.options);
  if (exitNow >= 0) return exitNow;
  const BenchOptions& options = summary.options;
  printSettings(options);
  CsvLog csv(options.csv);
  if (csv.failed()) return 1;
  summary.residentStartMb = residentMegabytes();

  // The bench's races must never touch the player's best score: they keep theirs in a folder of
  // their own, removed at the end (without one, nothing is kept at all).
  char dataHome[] = "/tmp/vortrack-bench-data.XXXXXX";
  const bool ownDataHome = mkdtemp(dataHome) != nullptr;
  if (ownDataHome) {
    setenv("XDG_DATA_HOME", dataHome, 1);
    // The quality asked for must not become the player's setting either.
    setenv("XDG_CONFIG_HOME", dataHome, 1);
  } else {
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
  }

  // Keys come from the bench, the clock moves on by the simulated frame time at every reading;
  // the window's events are still processed.
  ScriptedInput input(options.dt);
  input.alsoPoll = glfwPollEvents;
  setInputSource(&input);
  startupOptions.width = options.width;
  startupOptions.height = options.height;
  startupOptions.fullscreen = false;
  settings.quality = options.quality;
  // As the game's start-up: the title's files are read beside the window's opening.
  prefetchMenuFiles();
  openWindow(startupOptions);
  summary.windowSeconds = secondsSinceProcessStart();

  const double setUpStart = wallSeconds();
  startMenuSetUp();
  glFinish();
  summary.menuSetUpMs = (wallSeconds() - setUpStart) * 1000.0;
  drawMenuFrame();
  summary.firstMenuFrameSeconds = secondsSinceProcessStart();

  if (options.menu) {
    // The title's frames that still run its set-up and the warm-up are not the title's cost.
    while (!raceCachesWarm()) drawMenuFrame();
    summary.warmUpDoneSeconds = secondsSinceProcessStart();
    raceRenderer()->timePasses = options.passes;
    measureMenu(summary, csv);
  } else {
    runRaceBench(input, summary, csv);
  }
  setInputSource(&glfwInputSource());
  for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) ++summary.glErrors;

  summary.residentEndMb = residentMegabytes();
  printSummary(summary);
  shutdown();
  if (ownDataHome) {
    std::error_code ignored;
    std::filesystem::remove_all(dataHome, ignored);
  }
  // A failed run: a GL error, or a race in which the ship fell off the track.
  bool fell = false;
  for (const RaceResult& race : summary.races) fell = fell || race.fell;
  return summary.glErrors == 0 && !fell ? 0 : 1;
}
