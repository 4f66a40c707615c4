// The bench tool run for real: its command line, its summary line and its per-frame log.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "Measure.h"
#include "RenderFixtures.h"
#include "app/BestScore.h"
#include "app/TopTen.h"
#include "support/Process.h"

using testsupport::runProcess;

namespace {

std::string lastLine(const std::string& output) {
  const size_t end = output.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const size_t start = output.rfind('\n', end);
  return output.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

std::vector<std::string> lines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(file, line);) out.push_back(line);
  return out;
}

// The number after "key": in a JSON line; NaN when absent.
double jsonNumber(const std::string& json, const std::string& key) {
  const size_t at = json.find("\"" + key + "\":");
  return at == std::string::npos ? std::nan("") : std::stod(json.substr(at + key.size() + 3));
}

TEST(BenchTool, BadOptionsAreRefusedWithoutOpeningAWindow) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--frames", "0"}, {"--dt", "abc"}, {"--no-such-option"}, {"17"}, {"--quality", "ultra"}}) {
    const auto result = runProcess(VORTRACK_BENCH, args, 20.0, nullptr, VORTRACK_RUNTIME_DIR, {"DISPLAY="});
    ASSERT_FALSE(result.timedOut) << args[0];
    EXPECT_NE(result.exitStatus, 0) << args[0] << ":\n" << result.output;
    EXPECT_NE(result.output.find("--help"), std::string::npos) << result.output;
  }
  const auto help = runProcess(VORTRACK_BENCH, {"--help"}, 20.0, nullptr, VORTRACK_RUNTIME_DIR, {"DISPLAY="});
  EXPECT_EQ(help.exitStatus, 0) << help.output;
  for (const char* option :
       {"--frames", "--races", "--width", "--height", "--dt", "--boost", "--csv", "--menu", "--quality"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

TEST(BenchTool, MenuRunEndsWithItsSummaryAsJsonAndLogsEveryFrame) {
  renderfixtures::TempDir dir;
  const std::string csv = dir.file("menu.csv");
  const auto result = runProcess(
      VORTRACK_BENCH, {"--menu", "--frames", "5", "--width", "320", "--height", "240", "--csv", csv}, 120.0);
  ASSERT_FALSE(result.timedOut) << result.output;
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  const std::string json = lastLine(result.output);
  EXPECT_EQ(json.front(), '{') << json;
  EXPECT_EQ(json.back(), '}') << json;
  for (const char* key :
       {"\"frames\":5", "\"frame_ms\":{\"median\":", "\"p99\":", "\"resident_mb\":{\"start\":",
        "\"window_s\":", "\"first_menu_frame_s\":", "\"warm_up_done_s\":", "\"gl_errors\":0"})
    EXPECT_NE(json.find(key), std::string::npos) << key << " in " << json;

  // The start-up in its order: the window, the title's first frame, then the warm-up's end.
  EXPECT_GT(jsonNumber(json, "window_s"), 0.0) << json;
  EXPECT_LT(jsonNumber(json, "window_s"), jsonNumber(json, "first_menu_frame_s")) << json;
  EXPECT_LE(jsonNumber(json, "first_menu_frame_s"), jsonNumber(json, "warm_up_done_s")) << json;

  const std::vector<std::string> rows = lines(csv);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(
      rows[0],
      "race,frame,pieces,frame_ms,game_ms,resident_mb,game_wall_ms,physics_ms,scene_ms,track_ms,health,boost,"
      "control_ms,frame_main_cpu_ms,frame_process_cpu_ms");
  EXPECT_EQ(rows[5].rfind("0,5,0,", 0), 0u) << rows[5];

  // The plot script turns the log into a PNG.
  const std::string png = dir.file("menu.png");
  const auto plot = runProcess("/bin/bash", {"plot-bench.sh", csv, png}, 60.0);
  ASSERT_EQ(plot.exitStatus, 0) << plot.output;
  std::ifstream image(png, std::ios::binary);
  char magic[4] = {};
  image.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// The summary's distributions are kept in fixed memory over runs of any length: their
// percentiles agree with the exact ones to the bin width, the maximum and the count above the
// hitch limit are exact.
TEST(BenchTool, FixedMemoryDistributionAgreesWithTheExactPercentiles) {
  TimeDistribution empty;
  EXPECT_EQ(empty.percentile(0.5), 0.0);
  EXPECT_EQ(empty.max(), 0.0);

  TimeDistribution times(4.0);
  std::vector<double> exact;
  for (int i = 0; i < 20000; ++i) {
    // A spread over four decades, plus a few spikes and a zero.
    double ms = 0.05 * std::exp(static_cast<double>((i * 37) % 1000) / 110.0);
    if (i % 5000 == 17) ms = 15.5 + i;
    if (i == 3) ms = 0.0;
    times.add(ms);
    exact.push_back(ms);
  }
  ASSERT_EQ(times.count(), exact.size());
  for (const double p : {0.01, 0.5, 0.95, 0.99, 0.999, 1.0}) {
    const double want = percentile(exact, p);
    EXPECT_NEAR(times.percentile(p), want, want * 0.005) << "p = " << p;
  }
  EXPECT_EQ(times.max(), *std::max_element(exact.begin(), exact.end()));
  EXPECT_EQ(times.countAboveLimit(), static_cast<size_t>(std::count_if(exact.begin(), exact.end(),
                                                                       [](double ms) { return ms > 4.0; })));
}

// A short race driven by the autopilot through the game's own race code: the ship stays on the
// track, no GL error shows, and every frame is logged with the pieces streamed so far.
TEST(BenchTool, AutopilotRaceStaysOnTheTrackWithoutGLErrors) {
  renderfixtures::TempDir dir;
  const std::string csv = dir.file("race.csv");
  const auto result = runProcess(VORTRACK_BENCH,
                                 {"--frames", "300", "--dt", "0.05", "--boost", "--control", "--width", "320",
                                  "--height", "240", "--csv", csv},
                                 280.0);
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  const std::string json = lastLine(result.output);
  for (const char* key : {"\"mode\":\"race\"", "\"races_fell\":0", "\"races_stuck\":0", "\"gl_errors\":0",
                          "\"game_cpu_ms\":{\"median\":", "\"pieces_generated\":", "\"after_first_race\":",
                          "\"game_cpu_frames_over_4ms\":", "\"control_cpu_ms\":{\"median\":",
                          "\"quality\":\"high\"", "\"first_frames_ms\":["})
    EXPECT_NE(json.find(key), std::string::npos) << key << " in " << json;
  EXPECT_EQ(result.output.find("GL Error!"), std::string::npos) << result.output;

  const std::vector<std::string> rows = lines(csv);
  ASSERT_EQ(rows.size(), 301u);
  // The first three pieces exist before the first frame; by frame 300 (15 s at brisk speed) the
  // track has streamed further.
  EXPECT_EQ(rows[1].rfind("1,1,3,", 0), 0u) << rows[1];
  const int piecesAtEnd = std::stoi(rows.back().substr(rows.back().find(',', 2) + 1));
  EXPECT_GT(piecesAtEnd, 3) << rows.back();
  // The control work is timed after every frame: its column holds a time, not the 0 of a run
  // without it.
  EXPECT_GT(std::stod(rows.back().substr(rows.back().rfind(',') + 1)), 0.0) << rows.back();
  // The bench's races leave the player's best score alone.
  EXPECT_FALSE(std::ifstream(bestScoreFile()).good()) << bestScoreFile();
}

// A seeded race is the same from run to run, so the pictures --picture writes compare two builds
// pixel by pixel: two runs give the same picture, of the window's size and not blank.
TEST(BenchTool, SeededRacesWriteTheSamePictures) {
  renderfixtures::TempDir dir;
  std::vector<std::vector<unsigned char>> pictures;
  for (const char* run : {"a", "b"}) {
    const std::string prefix = dir.file(run);
    const auto result = runProcess(VORTRACK_BENCH,
                                   {"--frames", "30", "--seed", "7", "--boost", "--width", "320", "--height",
                                    "240", "--picture", "25", "--picture-prefix", prefix},
                                   120.0);
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load((prefix + "-1-25.png").c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << result.output;
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    pictures.emplace_back(pixels, pixels + width * height * 3);
    stbi_image_free(pixels);
    const auto [darkest, brightest] = std::minmax_element(pictures.back().begin(), pictures.back().end());
    EXPECT_GT(*brightest - *darkest, 100) << "a race, not an empty picture";
  }
  EXPECT_TRUE(pictures[0] == pictures[1]);
}

// The number after "key": within the object that follows "name": in a JSON line; NaN when
// either is absent.
double jsonNumberIn(const std::string& json, const std::string& name, const std::string& key) {
  const size_t at = json.find("\"" + name + "\":{");
  if (at == std::string::npos) return std::nan("");
  const std::string object = json.substr(at, json.find('}', at) - at);
  return jsonNumber(object, key);
}

// --passes splits the frame: for each pass its wall time, the process's and the main thread's
// CPU time and what it submitted, and the frame's time outside the passes. The main thread's
// time is part of the process's, and a pass the quality leaves out submits nothing.
TEST(BenchTool, PassesSplitTheFrameByPassAndByThread) {
  struct Case {
    const char* quality;
    bool shadowAndScene;  // whether the shadow and scene-texture passes draw
  };
  for (const Case& c : {Case{"high", true}, Case{"low", false}}) {
    const auto result = runProcess(
        VORTRACK_BENCH,
        {"--frames", "20", "--passes", "--quality", c.quality, "--width", "320", "--height", "240"}, 120.0);
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    const std::string json = lastLine(result.output);
    SCOPED_TRACE(std::string(c.quality) + ": " + json);
    const double frameMain = jsonNumberIn(json, "frame_main_cpu_ms", "median");
    const double frameProcess = jsonNumberIn(json, "frame_process_cpu_ms", "median");
    EXPECT_GT(frameMain, 0.0);
    EXPECT_LE(frameMain, frameProcess * 1.01);
    for (const char* pass : {"shadow", "scene", "screen", "particles", "outside"}) {
      SCOPED_TRACE(pass);
      const double wall = jsonNumberIn(json, pass, "wall_ms"), cpu = jsonNumberIn(json, pass, "cpu_ms"),
                   main = jsonNumberIn(json, pass, "main_cpu_ms");
      ASSERT_FALSE(std::isnan(wall) || std::isnan(cpu) || std::isnan(main));
      EXPECT_GE(wall, 0.0);
      EXPECT_GE(main, 0.0);
      EXPECT_LE(main, cpu * 1.01 + 0.05);
      EXPECT_LE(main, frameMain);
    }
    EXPECT_GT(jsonNumberIn(json, "outside", "main_cpu_ms"), 0.0) << "the overlay and the swap";
    for (const char* pass : {"shadow", "scene", "screen"}) {
      SCOPED_TRACE(pass);
      const bool draws = std::string(pass) == "screen" || c.shadowAndScene;
      const double vertices = jsonNumberIn(json, pass, "vertices_k"),
                   shaded = jsonNumberIn(json, pass, "shaded_vertices_k"),
                   fragments = jsonNumberIn(json, pass, "fragments_k");
      EXPECT_EQ(vertices > 0.0, draws);
      EXPECT_EQ(shaded > 0.0, draws);
      EXPECT_EQ(fragments > 0.0, draws);
    }
  }
}

// The daily track with its ghost: the first race records it, the second rides with it, and
// neither leaves anything in the player's data folder.
TEST(BenchTool, DailyRacesRideWithTheGhostOfTheRaceBefore) {
  const auto result = runProcess(
      VORTRACK_BENCH,
      {"--daily", "--races", "2", "--frames", "60", "--dt", "0.05", "--width", "320", "--height", "240"},
      280.0);
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  const size_t first = result.output.find("race 1: daily track ");
  const size_t second = result.output.find("race 2: daily track ");
  ASSERT_NE(first, std::string::npos) << result.output;
  ASSERT_NE(second, std::string::npos) << result.output;
  EXPECT_EQ(result.output.compare(result.output.find(", ", first), 14, ", no ghost yet"), 0) << result.output;
  EXPECT_EQ(result.output.compare(result.output.find(", ", second), 22, ", with the day's ghost"), 0)
      << result.output;
  EXPECT_NE(lastLine(result.output).find("\"gl_errors\":0"), std::string::npos) << result.output;
  EXPECT_FALSE(std::ifstream(topTenFile(RaceMode::Daily)).good()) << topTenFile(RaceMode::Daily);
}

}  // namespace
