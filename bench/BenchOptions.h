#pragma once
// The bench's command line.
#include <string>
#include <vector>

#include "render/RenderQuality.h"

struct BenchOptions {
  int frames = 600;  // race frames per race (the menu mode: menu frames)
  int races = 1;     // races played one after the other in this process
  int pieces = 0;    // when above 0, a race also ends once this many pieces were generated
  int width = 1280;  // window size in pixels
  int height = 720;
  double dt = 1.0 / 60.0;  // simulated frame time in seconds, the same every frame
  bool boost = false;      // hold Space whenever there is boost to spend
  std::string csv;         // one row per frame goes here when not empty
  bool menu = false;       // measure the title menu instead of racing
  bool passes = false;     // time each pass of the race frames (finishing each before the next)
  bool control = false;    // time a fixed piece of work after every race frame as well
  RenderQuality quality = RenderQuality::High;  // how much of the race picture is drawn
  long seed = -1;                               // when 0 or more, seeds rand() before the first race, which
                                                // gives other tracks; otherwise the game's unseeded sequence
  bool daily = false;                           // race today's daily track; from the second race on with the
                                                // ghost of the best race before it
  std::vector<int> pictureFrames;               // race frames whose picture is written as a PNG
  std::string picturePrefix = "bench-frame";    // ... to <prefix>-<race>-<frame>.png
};

// Parses argv into `options`. Returns -1 when the bench should run, otherwise the exit status
// to end with at once (0 after --help, non-zero after a bad command line, with the message
// already printed).
int parseBenchOptions(int argc, char** argv, BenchOptions& options);
