/*
 * Turns the bench's measurements into a CSV row per frame during the run, then a text table and
 * one JSON object at its end. CsvLog owns the log file and is fed frame by frame, while the
 * summary functions only read a BenchSummary, so it must be complete before they are called.
 * printSummary writes the text and finishes with the string from summaryJson. Both reduce their
 * samples through distribution, passRows and allWorlds, so the two forms show the same figures,
 * differing only in rounding and in which optional values they leave out.
 */
#include "Report.h"

#include <algorithm>
#include <cinttypes>
#include <set>
#include <sstream>

#include "Measure.h"

// An empty path leaves file_ null and failed_ false, so logging is off without counting as an
// error. A path that cannot be opened sets failed_, which the caller has to check, since a
// constructor returns nothing and add would silently drop the rows.
CsvLog::CsvLog(const std::string& path) {
  if (path.empty()) return;
  // Mode "w" empties an existing file, so a log holds one run only.
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    failed_ = true;
    // The message goes to stderr to keep stdout for the report.
    std::fprintf(stderr, "vortrack_bench: cannot write the CSV file %s\n", path.c_str());
    return;
  }
  // These names must stay in the order of the arguments in add, which is not the order of the
  // fields in FrameRecord. A new column has to be put at the same place in both.
  std::fprintf(
      file_,
      "race,frame,pieces,frame_ms,game_ms,resident_mb,game_wall_ms,physics_ms,scene_ms,track_ms,health,"
      "boost,control_ms,frame_main_cpu_ms,frame_process_cpu_ms\n");
}

// Closing also writes out the rows still buffered by stdio. Copying is deleted in the class, so
// the handle is closed once.
CsvLog::~CsvLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void CsvLog::add(const FrameRecord& r) {
  if (file_ == nullptr) return;
  // Times of the game side get four decimals because its parts can be far below a millisecond;
  // whole-frame times get three.
  std::fprintf(file_, "%d,%d,%d,%.3f,%.4f,%.2f,%.4f,%.4f,%.4f,%.4f,%d,%d,%.4f,%.3f,%.3f\n", r.race, r.frame,
               r.pieces, r.frameMs, r.gameMs, r.residentMb, r.gameWallMs, r.physicsMs, r.sceneMs, r.trackMs,
               r.health, r.boost, r.controlMs, r.frameMainCpuMs, r.frameProcessCpuMs);
}

// High leaves the switch and shares the final return, so a value outside the three cases also
// reads as "high". Having no default lets a compiler warn when a new quality is not handled.
const char* qualityName(RenderQuality quality) {
  switch (quality) {
    case RenderQuality::Low:
      return "low";
    case RenderQuality::Medium:
      return "medium";
    case RenderQuality::High:
      break;
  }
  return "high";
}

void printSettings(const BenchOptions& o) {
  if (o.menu) {
    std::printf("vortrack_bench: title menu, %d frames, %dx%d\n", o.frames, o.width, o.height);
  } else {
    std::printf("vortrack_bench: %d race(s) of at most %d frames", o.races, o.frames);
    // The piece limit is optional: zero or less means that only the frame count is announced.
    if (o.pieces > 0) std::printf(" or %d pieces", o.pieces);
    std::printf(", %dx%d, quality %s, simulated frame time %.4f s, boost %s", o.width, o.height,
                qualityName(o.quality), o.dt, o.boost ? "held when available" : "never");
    // Zero is a valid seed and is printed; a negative one is left out here, though the JSON still
    // carries it.
    if (o.seed >= 0) std::printf(", seed %ld", o.seed);
    std::printf("\n");
  }
  if (!o.csv.empty()) std::printf("per-frame log: %s\n", o.csv.c_str());
  if (o.passes && !o.menu) std::printf("timing each pass: every pass is finished before the next starts\n");
  // Pushes the settings out before the long run starts, even when stdout is a pipe or a file and
  // therefore fully buffered.
  std::fflush(stdout);
}

namespace {

struct Distribution {
  double median, p95, p99, max;
};

// percentile takes a fraction from 0 to 1, so 0.95 asks for the 95th percentile.
Distribution distribution(const TimeDistribution& values) {
  return {values.percentile(0.5), values.percentile(0.95), values.percentile(0.99), values.max()};
}

// Quotes the text and puts a backslash before each quote or backslash in it, so a"b becomes
// "a\"b".
std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Values 12.5 and 3 give [12.500,3.000], and an empty vector gives [], which is still valid JSON.
std::string jsonList(const std::vector<double>& values) {
  std::string out = "[";
  char buffer[32];
  for (size_t i = 0; i < values.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%s%.3f", i ? "," : "", values[i]);
    out += buffer;
  }
  return out + "]";
}

std::string jsonDistribution(const Distribution& d) {
  // snprintf cuts what does not fit. The fixed text takes 32 characters, which leaves about 31 for
  // each of the four numbers; a further key needs a larger buffer.
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "{\"median\":%.3f,\"p95\":%.3f,\"p99\":%.3f,\"max\":%.3f}", d.median,
                d.p95, d.p99, d.max);
  return buffer;
}

// Merges the races' lists without duplicates and keeps the order of first visit, which a std::set
// would lose. Races that visited A, B and then B, C give A, B, C.
std::vector<std::string> allWorlds(const BenchSummary& s) {
  std::vector<std::string> worlds;
  for (const RaceResult& race : s.races)
    for (const std::string& world : race.worldsVisited)
      if (std::find(worlds.begin(), worlds.end(), world) == worlds.end()) worlds.push_back(world);
  return worlds;
}

// The medians over the measured frames of what each pass cost, and of the frame's time outside
// the passes (game side, overlay, swap): one row per pass in the frame's order, then that rest.
struct PassRow {
  const char* key;   // in the JSON line
  const char* name;  // in the text
  PassCost cost;
};

// Pointers to members let one loop cover every combination of pass and field. Each median is taken
// on its own, so the figures in a row may come from different frames, and the rows need not add up
// to the median frame time. Callers ask for rows only when passFrames has entries.
std::vector<PassRow> passRows(const BenchSummary& s) {
  using Pass = PassCost RacePassTimes::*;
  const std::vector<std::pair<Pass, std::pair<const char*, const char*>>> passes = {
      {&RacePassTimes::shadow, {"shadow", "shadow"}},
      {&RacePassTimes::scene, {"scene", "scene texture"}},
      {&RacePassTimes::screen, {"screen", "screen"}},
      {&RacePassTimes::particles, {"particles", "particles"}}};
  const std::vector<double PassCost::*> fields = {&PassCost::wallMs,          &PassCost::cpuMs,
                                                  &PassCost::mainCpuMs,       &PassCost::verticesK,
                                                  &PassCost::shadedVerticesK, &PassCost::fragmentsK};
  std::vector<PassRow> rows;
  for (const auto& pass : passes) {
    PassRow row{pass.second.first, pass.second.second, {}};
    for (const auto field : fields) {
      std::vector<double> values;
      for (const PassedFrame& f : s.passFrames) values.push_back((f.passes.*pass.first).*field);
      row.cost.*field = percentile(values, 0.5);
    }
    rows.push_back(row);
  }
  // The callers recognise this row by its being last and print no vertex or fragment counts for
  // it, so it must stay at the end.
  PassRow rest{"outside", "outside the passes", {}};
  const std::vector<std::pair<double PassCost::*, double PassedFrame::*>> frameFields = {
      {&PassCost::wallMs, &PassedFrame::frameMs},
      {&PassCost::cpuMs, &PassedFrame::frameProcessCpuMs},
      {&PassCost::mainCpuMs, &PassedFrame::frameMainCpuMs}};
  for (const auto& field : frameFields) {
    std::vector<double> values;
    for (const PassedFrame& f : s.passFrames) {
      // The rest is worked out within each frame before the median is taken. A frame of 10 ms
      // whose passes took 2, 5, 1 and 1 ms contributes 1 ms. Subtracting the passes' medians from
      // the frame's median would mix different frames.
      double inPasses = 0.0;
      for (const auto& pass : passes) inPasses += (f.passes.*pass.first).*field.first;
      values.push_back(f.*field.second - inPasses);
    }
    rest.cost.*field.first = percentile(values, 0.5);
  }
  rows.push_back(rest);
  return rows;
}

}  // namespace

// Builds the object by hand. Each member after the first brings its own leading comma, so a block
// that does not apply can be skipped without leaving a stray comma.
std::string summaryJson(const BenchSummary& s) {
  std::ostringstream json;
  json.setf(std::ios::fixed);
  json.precision(3);
  const BenchOptions& o = s.options;
  json << "{\"mode\":" << (o.menu ? "\"menu\"" : "\"race\"") << ",\"width\":" << o.width
       << ",\"height\":" << o.height << ",\"frames\":" << s.frameMs.count()
       << ",\"frame_ms\":" << jsonDistribution(distribution(s.frameMs));
  if (!o.menu) {
    json << ",\"frame_main_cpu_ms\":" << jsonDistribution(distribution(s.frameMainCpuMs))
         << ",\"frame_process_cpu_ms\":" << jsonDistribution(distribution(s.frameProcessCpuMs));
    // std::to_string gives dt six decimals where the stream is set to three: a step of 1/60 s is
    // written as 0.016667 instead of 0.017.
    json << ",\"quality\":\"" << qualityName(o.quality) << "\",\"dt\":" << std::to_string(o.dt)
         << ",\"boost\":" << (o.boost ? "true" : "false") << ",\"seed\":" << o.seed
         << ",\"game_cpu_ms\":" << jsonDistribution(distribution(s.gameMs))
         << ",\"game_wall_ms\":" << jsonDistribution(distribution(s.gameWallMs))
         << ",\"game_cpu_frames_over_4ms\":" << s.gameMs.countAboveLimit();
    if (o.control)
      json << ",\"control_cpu_ms\":" << jsonDistribution(distribution(s.controlMs))
           << ",\"control_frames_over_4ms\":" << s.controlMs.countAboveLimit();
    // Totals over all races. Adding a bool counts it as 0 or 1, so the last three are numbers of
    // races.
    int generated = 0, retired = 0, portals = 0, fell = 0, healthUsedUp = 0, stuck = 0;
    for (const RaceResult& r : s.races) {
      generated += r.piecesGenerated;
      retired += r.piecesRetired;
      portals += r.portalsPassed;
      fell += r.fell;
      healthUsedUp += r.healthUsedUp;
      stuck += r.stuck;
    }
    json << ",\"pieces_generated\":" << generated << ",\"pieces_retired\":" << retired
         << ",\"portals_passed\":" << portals << ",\"worlds_visited\":[";
    const std::vector<std::string> worlds = allWorlds(s);
    for (size_t i = 0; i < worlds.size(); ++i) json << (i ? "," : "") << jsonString(worlds[i]);
    json << "],\"races_fell\":" << fell << ",\"races_health_used_up\":" << healthUsedUp
         << ",\"races_stuck\":" << stuck << ",\"races\":[";
    for (size_t i = 0; i < s.races.size(); ++i) {
      const RaceResult& r = s.races[i];
      json << (i ? "," : "") << "{\"frames\":" << r.frames << ",\"score\":" << r.score
           << ",\"health\":" << r.health << ",\"boost\":" << r.boost
           << ",\"fell\":" << (r.fell ? "true" : "false")
           << ",\"health_used_up\":" << (r.healthUsedUp ? "true" : "false")
           << ",\"stuck\":" << (r.stuck ? "true" : "false") << ",\"pieces_generated\":" << r.piecesGenerated
           << ",\"pieces_retired\":" << r.piecesRetired << ",\"portals_passed\":" << r.portalsPassed
           << ",\"worlds_visited\":" << r.worldsVisited.size()
           << ",\"average_speed_kmh\":" << r.averageSpeedKmh << ",\"first_frame_ms\":" << r.firstFrameMs
           << ",\"first_frames_ms\":" << jsonList(r.firstFramesMs)
           << ",\"resident_after_mb\":" << r.residentAfterMb << ",\"heap_after_mb\":" << r.heapAfterMb;
      // Zero means the race never got to that piece. The key is then left out, so a reader does
      // not take 0 MB for a measurement.
      if (r.residentAtPiece20Mb > 0) json << ",\"resident_at_piece_20_mb\":" << r.residentAtPiece20Mb;
      if (r.residentAtPiece100Mb > 0) json << ",\"resident_at_piece_100_mb\":" << r.residentAtPiece100Mb;
      json << "}";
    }
    json << "]";
  }
  json << ",\"resident_mb\":{\"start\":" << s.residentStartMb;
  if (!o.menu) json << ",\"after_first_race\":" << s.residentAfterFirstRaceMb;
  json << ",\"end\":" << s.residentEndMb << "}"
       << ",\"menu_set_up_ms\":" << s.menuSetUpMs << ",\"window_s\":" << s.windowSeconds
       << ",\"first_menu_frame_s\":" << s.firstMenuFrameSeconds
       << ",\"warm_up_done_s\":" << s.warmUpDoneSeconds << ",\"gl_errors\":" << s.glErrors;
  if (!s.passFrames.empty()) {
    json << ",\"passes\":{";
    const std::vector<PassRow> rows = passRows(s);
    for (size_t i = 0; i < rows.size(); ++i) {
      const PassCost& c = rows[i].cost;
      json << (i ? "," : "") << "\"" << rows[i].key << "\":{\"wall_ms\":" << c.wallMs
           << ",\"cpu_ms\":" << c.cpuMs << ",\"main_cpu_ms\":" << c.mainCpuMs;
      // The last row is the time outside the passes, for which passRows fills in no counts.
      if (i + 1 < rows.size())
        json << ",\"vertices_k\":" << c.verticesK << ",\"shaded_vertices_k\":" << c.shadedVerticesK
             << ",\"fragments_k\":" << c.fragmentsK;
      json << "}";
    }
    json << "}";
  }
  json << "}";
  return json.str();
}

// Prints the text lines first and the JSON last, so a script can take the final line of the output
// and ignore the rest.
void printSummary(const BenchSummary& s) {
  const Distribution frame = distribution(s.frameMs), game = distribution(s.gameMs),
                     gameWall = distribution(s.gameWallMs);
  std::printf("frames measured     %zu%s\n", s.frameMs.count(),
              s.options.menu ? "" : " (the first frame of each race is reported with its race)");
  std::printf("frame time ms       median %.2f  p95 %.2f  p99 %.2f  max %.2f\n", frame.median, frame.p95,
              frame.p99, frame.max);
  if (!s.options.menu) {
    const Distribution mainCpu = distribution(s.frameMainCpuMs),
                       processCpu = distribution(s.frameProcessCpuMs);
    std::printf("frame main CPU ms   median %.2f  p95 %.2f  p99 %.2f  max %.2f  (the thread that draws)\n",
                mainCpu.median, mainCpu.p95, mainCpu.p99, mainCpu.max);
    std::printf("frame process CPU   median %.2f  p95 %.2f  p99 %.2f  max %.2f  (all threads, ms)\n",
                processCpu.median, processCpu.p95, processCpu.p99, processCpu.max);
    // The limit comes from the same object that counted the frames, so the text follows if that
    // limit changes.
    std::printf("game-side CPU ms    median %.3f  p95 %.3f  p99 %.3f  max %.3f  (%zu frames above %.0f ms)\n",
                game.median, game.p95, game.p99, game.max, s.gameMs.countAboveLimit(), s.gameMs.limit());
    std::printf("game-side wall ms   median %.3f  p95 %.3f  p99 %.3f  max %.3f\n", gameWall.median,
                gameWall.p95, gameWall.p99, gameWall.max);
    if (s.options.control) {
      const Distribution control = distribution(s.controlMs);
      std::printf(
          "control work CPU ms median %.3f  p95 %.3f  p99 %.3f  max %.3f  (%zu frames above %.0f ms)\n",
          control.median, control.p95, control.p99, control.max, s.controlMs.countAboveLimit(),
          s.controlMs.limit());
    }
  }
  if (!s.passFrames.empty()) {
    std::printf(
        "passes, medians     wall ms  process CPU ms  main thread CPU ms  k vertices  k shaded vertices  "
        "k fragments\n");
    const std::vector<PassRow> rows = passRows(s);
    for (size_t i = 0; i < rows.size(); ++i) {
      const PassCost& c = rows[i].cost;
      std::printf("  %-18s %7.2f  %14.2f  %18.2f", rows[i].name, c.wallMs, c.cpuMs, c.mainCpuMs);
      if (i + 1 < rows.size())
        std::printf("  %10.1f  %17.1f  %11.0f", c.verticesK, c.shadedVerticesK, c.fragmentsK);
      std::printf("\n");
    }
  }
  for (size_t i = 0; i < s.races.size(); ++i) {
    const RaceResult& r = s.races[i];
    // Races are numbered from 1, as in the CSV. The casts cut health and boost to whole numbers: a
    // ship with health 0.4 shows 0 here without "health used up", while the JSON keeps three
    // decimals.
    std::printf(
        "race %-3zu            %d frames, score %lld, health %d, boost %d, pieces %d generated / %d "
        "retired, portals %d, worlds %zu, %.0f km/h average, first frame %.1f ms, %.1f MB after (heap %.1f "
        "MB)%s%s%s\n",
        i + 1, r.frames, r.score, static_cast<int>(r.health), static_cast<int>(r.boost), r.piecesGenerated,
        r.piecesRetired, r.portalsPassed, r.worldsVisited.size(), r.averageSpeedKmh, r.firstFrameMs,
        r.residentAfterMb, r.heapAfterMb, r.fell ? ", FELL off the track" : "",
        r.healthUsedUp ? ", SHORTFALL: health used up" : "", r.stuck ? ", STUCK" : "");
    std::printf("                    first %zu frames ms", r.firstFramesMs.size());
    for (const double ms : r.firstFramesMs) std::printf(" %.1f", ms);
    std::printf("\n");
    // The two readings are meant to be compared for growth, so the line needs both; the JSON
    // reports whichever exists.
    if (r.residentAtPiece20Mb > 0 && r.residentAtPiece100Mb > 0)
      std::printf("                    resident memory at piece 20 %.1f MB, at piece 100 %.1f MB\n",
                  r.residentAtPiece20Mb, r.residentAtPiece100Mb);
  }
  if (!s.options.menu) {
    std::printf("worlds visited      ");
    for (const std::string& world : allWorlds(s)) std::printf("%s ", world.c_str());
    std::printf("\n");
  }
  // The menu mode runs no race, so it has no figure to show for memory after the first one.
  if (s.options.menu)
    std::printf("resident memory MB  start %.1f  end %.1f\n", s.residentStartMb, s.residentEndMb);
  else
    std::printf("resident memory MB  start %.1f  after first race %.1f  end %.1f\n", s.residentStartMb,
                s.residentAfterFirstRaceMb, s.residentEndMb);
  std::printf("menu set-up         %.1f ms\n", s.menuSetUpMs);
  std::printf(
      "start-up s          window %.3f  first menu frame %.3f  warm-up done %.3f (after process start)\n",
      s.windowSeconds, s.firstMenuFrameSeconds, s.warmUpDoneSeconds);
  std::printf("first menu frame    %.3f s after process start\n", s.firstMenuFrameSeconds);
  std::printf("GL errors           %d\n", s.glErrors);
  std::printf("%s\n", summaryJson(s).c_str());
  std::fflush(stdout);
}
