/*
 * Binds each command-line option to a field of the caller's BenchOptions through CLI11, then
 * parses argv once. The parse writes straight into that struct, so a field whose option is not
 * given keeps the value it had on entry. Wrong values and the request for help both leave the
 * parse as an exception, which becomes the exit status. The options are meant to be used only when
 * -1 comes back, as a refused line may have filled some of them already.
 */
#include "BenchOptions.h"

#include <CLI/CLI.hpp>
#include <map>

int parseBenchOptions(int argc, char** argv, BenchOptions& options) {
  CLI::App app{
      "vortrack_bench: plays races (or idles in the title menu) in a real window with a fixed "
      "simulated frame time, drives the ship with an autopilot, and reports frame times, game-side "
      "time per frame, the track's progress and resident memory. Run it from the run-time tree "
      "(build/) with DISPLAY set. The last line of its output is the summary as one JSON object."};
  // Must come before the first add_option, since only options added afterwards inherit it. It
  // makes the help show each field's value at the time of binding as the default.
  app.option_defaults()->always_capture_default();
  app.add_option("--frames", options.frames, "Frames per race (with --menu: menu frames)")
      ->check(CLI::Range(1, 100000000));
  app.add_option("--races", options.races, "Races played one after the other")
      ->check(CLI::Range(1, 100000000));
  app.add_option("--pieces", options.pieces,
                 "Also end a race once this many track pieces were generated (0: no such limit)")
      ->check(CLI::Range(0, 100000000));
  app.add_option("--width", options.width, "Window width in pixels")->check(CLI::Range(64, 8192));
  app.add_option("--height", options.height, "Window height in pixels")->check(CLI::Range(64, 8192));
  // The lower bound stays above 0 because the race bench adds this step up to notice a ship
  // standing still; with a step of 0 that sum would never grow.
  app.add_option("--dt", options.dt, "Simulated frame time in seconds")->check(CLI::Range(1e-4, 1.0));
  app.add_flag("--boost", options.boost,
               "Hold Space whenever boost is available (while the ship is below 350 km/h, so that the "
               "autopilot keeps it on the road)");
  // The top of the range is the largest 32-bit unsigned number, because runRaceBench casts the
  // seed to unsigned for srand. -1 fails its test for 0 or more, so srand is not called.
  app.add_option("--seed", options.seed,
                 "Seed the random sequence before the first race, for other tracks (-1: the game's own "
                 "unseeded sequence)")
      ->check(CLI::Range(-1L, 4294967295L));
  app.add_flag(
      "--daily", options.daily,
      "Race today's daily track instead of endless ones: the first race has no ghost, every later one "
      "rides with the ghost of the best race before it (with --races 2 or more, the ghost's cost)");
  app.add_flag("--control", options.control,
               "After every race frame, outside its measured time, also time a fixed piece of CPU work "
               "about as long as the game side: its spikes are the machine's (other load, a stalled "
               "virtual CPU), so game-side spikes of the same size and rate are not the game's");
  const std::map<std::string, RenderQuality> qualities = {
      {"low", RenderQuality::Low}, {"medium", RenderQuality::Medium}, {"high", RenderQuality::High}};
  // The transformer swaps the word for its enum value before the field is set, in whatever case it
  // was typed. The default is spelled out because the captured one would not be the word; it has
  // to be changed together with the field's initial value.
  app.add_option(
         "--quality", options.quality,
         "How much of the race picture is drawn: high (shadows, motion blur, the boost plume), medium "
         "(no motion blur) or low (no shadows either, the exhaust as its thin trail)")
      ->transform(CLI::CheckedTransformer(qualities, CLI::ignore_case))
      ->default_str("high");
  app.add_option("--csv", options.csv, "Write one row per frame to this file");
  app.add_option("--picture", options.pictureFrames,
                 "Write the picture of these race frames (of every race) as PNG files, to compare the "
                 "picture of two builds")
      ->check(CLI::Range(1, 100000000));
  app.add_option("--picture-prefix", options.picturePrefix,
                 "Path and name the pictures start with; <prefix>-<race>-<frame>.png");
  app.add_flag("--menu", options.menu, "Measure the title menu instead of racing");
  app.add_flag("--passes", options.passes,
               "Also time each pass of the race frames (shadow, scene texture, screen, particles), wall "
               "clock and process CPU time; each pass is finished before the next, which slows the frame");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // The request for help arrives here as a ParseError too. exit prints the help or the error
    // message and returns the status that belongs to it, 0 for help.
    return app.exit(error);
  }
  return -1;
}
