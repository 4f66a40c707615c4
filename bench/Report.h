#pragma once
// The bench's per-frame log (CSV) and its summary, printed as text and as one JSON line.
#include <cstdio>
#include <string>
#include <vector>

#include "BenchOptions.h"
#include "Measure.h"
#include "render/RaceRenderer.h"

// One measured frame.
struct FrameRecord {
  int race = 0;                    // 1-based; 0 in the menu mode
  int frame = 0;                   // 1-based within its race
  int pieces = 0;                  // track pieces generated so far in this race
  double frameMs = 0.0;            // wall-clock time of the whole frame, rendering and swap included
  double frameMainCpuMs = 0.0;     // the main thread's CPU time in the whole frame
  double frameProcessCpuMs = 0.0;  // the whole process's (the rasteriser's threads too)
  double gameMs = 0.0;             // game side (physics step, scene update, score and track streaming):
                                   // the main thread's CPU time
  double gameWallMs = 0.0;         // the same steps on the wall clock
  double residentMb = 0.0;
  // The game side's CPU time in parts: physics step, scene and vehicle update, track streaming.
  double physicsMs = 0.0;
  double sceneMs = 0.0;
  double trackMs = 0.0;
  int health = 0;  // after the frame, so pick-ups and hits show where they happen
  int boost = 0;
  double controlMs = 0.0;  // the fixed control work after the frame (--control; else 0)
};

// Writes a header and then one line per frame; does nothing when opened with an empty path.
class CsvLog {
 public:
  explicit CsvLog(const std::string& path);
  ~CsvLog();
  CsvLog(const CsvLog&) = delete;
  CsvLog& operator=(const CsvLog&) = delete;
  bool failed() const { return failed_; }
  void add(const FrameRecord& record);

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// How one race went.
struct RaceResult {
  int frames = 0;
  long long score = 0;
  float health = 0.0f;
  float boost = 0.0f;
  bool fell = false;          // the ship dropped below the track
  bool healthUsedUp = false;  // the race ended because health reached 0
  int piecesGenerated = 0;
  int piecesRetired = 0;
  int portalsPassed = 0;
  std::vector<std::string> worldsVisited;  // in order of the first visit
  bool stuck = false;                      // the ship stood still for a long time and the bench gave up
  double averageSpeedKmh = 0.0;
  double firstFrameMs = 0.0;  // the race's first frame
  static constexpr int kFirstFrames = 10;
  std::vector<double> firstFramesMs;  // the race's first kFirstFrames frames, in order
  double residentAfterMb = 0.0;       // resident memory back in the menu after the race
  double heapAfterMb = 0.0;           // the C heap in use then
  double residentAtPiece20Mb = 0.0;   // when the 20th piece was generated (0: never)
  double residentAtPiece100Mb = 0.0;  // when the 100th piece was generated (0: never)
};

// A race frame measured with --passes: each pass's cost and the whole frame's.
struct PassedFrame {
  RacePassTimes passes;
  double frameMs = 0.0, frameProcessCpuMs = 0.0, frameMainCpuMs = 0.0;
};

struct BenchSummary {
  BenchOptions options;
  TimeDistribution frameMs;            // every measured frame but the first of each race
  TimeDistribution frameMainCpuMs;     // the main thread's CPU time of those frames
  TimeDistribution frameProcessCpuMs;  // the whole process's
  TimeDistribution gameMs;             // CPU time
  TimeDistribution gameWallMs;
  TimeDistribution controlMs;  // with --control
  std::vector<RaceResult> races;
  std::vector<PassedFrame> passFrames;  // with --passes: every measured frame's
  double residentStartMb = 0.0;
  double residentAfterFirstRaceMb = 0.0;
  double residentEndMb = 0.0;
  // Start-up, in seconds from process start: the window open with its context, the title's first
  // frame on screen, the warm-up of what races build done (by the title's frames or, when a race
  // was asked for first, by its set-up).
  double windowSeconds = 0.0;
  double firstMenuFrameSeconds = 0.0;
  double warmUpDoneSeconds = 0.0;
  double menuSetUpMs = 0.0;  // the title's set-up before its first frame
  int glErrors = 0;
};

// "low", "medium" or "high", as the command line names it.
const char* qualityName(RenderQuality quality);
// The settings, printed before the run.
void printSettings(const BenchOptions& options);
// The summary as text lines, then as one JSON object on the last line.
void printSummary(const BenchSummary& summary);
// The JSON object alone (one line, no line end).
std::string summaryJson(const BenchSummary& summary);
