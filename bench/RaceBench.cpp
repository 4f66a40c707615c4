/*
 * Plays the requested races one after the other through one RaceDriver and gathers their figures
 * in the summary and the CSV log. Each race gets a RacePlan whose callbacks share one RaceWatch:
 * the title frames note when the caches are warm, the start takes the first clock readings, and
 * each race frame closes its measurement, records it and opens the next. Once play returns, its
 * outcome completes the race's result, which is then added to the summary.
 */
#include "RaceBench.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Measure.h"
#include "app/Application.h"
#include "app/CacheWarmUp.h"
#include "app/Display.h"
#include "app/RaceDriver.h"
#include "app/RaceGame.h"
#include "base/ScriptedInput.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "render/MeshSceneObject.h"
#include "render/RaceRenderer.h"
#include "render/Screenshot.h"
#include "world/GameWorld.h"

namespace {

// The bench gives a race up when the ship has stood still this long (simulated seconds).
constexpr double kStuckSeconds = 20.0;

// Simulated length of a title-menu frame while its animation leads into the race: the animation
// is not measured, so it runs in few frames.
constexpr double kMenuStep = 0.1;

// The name under which the world registry keeps the world whose sky the camera shows, or "".
std::string worldShowing(const Camera* camera) {
  // Finds the world by comparing sky boxes. An empty name, for no camera or a sky that no
  // registered world has, is taken by the caller as no change of world.
  if (camera == nullptr) return "";
  for (const auto& entry : worldRegistry)
    if (entry.second->getSkyBox() == camera->skyBox) return entry.first;
  return "";
}

// What the bench keeps while one race runs.
struct RaceWatch {
  int number = 0;
  // The three clocks as read when the frame being measured began; they are always taken together
  // so that wall and CPU times cover the same span.
  double frameStart = 0.0;
  double frameStartMainCpu = 0.0;
  double frameStartProcessCpu = 0.0;
  // Simulated seconds in a row that the ship has been slower than 5 km/h.
  double stillSeconds = 0.0;
  RaceResult result;
  std::string world;
};

// Writes the frame just shown to <prefix>-<race>-<frame>.png and says where. The swap leaves the
// software rasteriser's back buffer as it was, so the picture is read from there.
void savePicture(const std::string& prefix, int race, int frame) {
  // With the default prefix, frame 60 of race 2 goes to bench-frame-2-60.png.
  const std::string path = prefix + "-" + std::to_string(race) + "-" + std::to_string(frame) + ".png";
  if (saveFramePng(framebufferWidth(), framebufferHeight(), path))
    std::printf("picture of race %d frame %d: %s\n", race, frame, path.c_str());
  else
    std::printf("could not write the picture of race %d frame %d to %s\n", race, frame, path.c_str());
}

}  // namespace

void runRaceBench(ScriptedInput& input, BenchSummary& summary, CsvLog& csv) {
  const BenchOptions& options = summary.options;
  // Seeded once for the whole run and not per race, so a later race goes on in the random sequence
  // and does not restart the first one's.
  if (options.seed >= 0) std::srand(static_cast<unsigned>(options.seed));
  Game::RaceDriver driver(input);

  for (int number = 1; number <= options.races; ++number) {
    // Fresh for every race. The callbacks below hold references to it, so it has to outlive the
    // call of play in this same iteration.
    RaceWatch watch;
    watch.number = number;

    Game::RacePlan plan;
    plan.mode = options.daily ? RaceMode::Daily : RaceMode::Endless;
    plan.titleStep = kMenuStep;
    plan.raceStep = options.dt;
    plan.autopilot = true;
    plan.autopilotSettings.boost = options.boost;
    // The warm-up is done once a title frame or the race's set-up finished it.
    plan.eachTitleFrame = [&] {
      // 0 stands for not yet known, so only the first time the caches are found warm is kept,
      // across all races.
      if (summary.warmUpDoneSeconds == 0.0 && raceCachesWarm())
        summary.warmUpDoneSeconds = secondsSinceProcessStart();
    };
    plan.atStart = [&](Game::RaceGame& race) {
      // The title's set-up made the race renderer in one of the title's frames.
      raceRenderer()->timePasses = options.passes;
      if (summary.warmUpDoneSeconds == 0.0) summary.warmUpDoneSeconds = secondsSinceProcessStart();
      const Game::RaceView view = race.view();
      if (options.daily)
        std::printf("race %d: daily track %s, %s\n", number, dayName(view.day()).c_str(),
                    view.hasGhost() ? "with the day's ghost" : "no ghost yet");
      // A race is taken to begin in this world. If the first frame showed another world's sky,
      // that would count as a portal passed.
      watch.world = "DefaultWorld";
      watch.result.worldsVisited.push_back(watch.world);
      // Read last, so that the printing and bookkeeping above are not charged to the first frame.
      watch.frameStart = wallSeconds();
      watch.frameStartMainCpu = threadCpuSeconds();
      watch.frameStartProcessCpu = processCpuSeconds();
    };
    // Runs after each race frame and returns true to ask for the race's end. With 600 frames asked
    // for, that happens at frame 599, which leaves frame 600 as the last.
    plan.eachFrame = [&](Game::RaceGame& race) {
      // The clocks are read before anything else, so the bench's own work below stays out of the
      // frame that just ended.
      const double end = wallSeconds();
      const double endMainCpu = threadCpuSeconds(), endProcessCpu = processCpuSeconds();
      const Game::RaceView r = race.view();
      const Game::RaceCounters counters = r.counters();
      FrameRecord record;
      record.race = number;
      record.frame = static_cast<int>(counters.frames);
      record.pieces = static_cast<int>(counters.piecesGenerated);
      record.frameMs = (end - watch.frameStart) * 1000.0;
      record.frameMainCpuMs = (endMainCpu - watch.frameStartMainCpu) * 1000.0;
      record.frameProcessCpuMs = (endProcessCpu - watch.frameStartProcessCpu) * 1000.0;
      record.gameMs = counters.gameCpuSeconds * 1000.0;
      record.gameWallMs = counters.gameSeconds * 1000.0;
      record.physicsMs = counters.physicsCpuSeconds * 1000.0;
      record.sceneMs = counters.sceneCpuSeconds * 1000.0;
      record.trackMs = counters.trackCpuSeconds * 1000.0;
      record.health = static_cast<int>(r.health());
      record.boost = static_cast<int>(r.boost());
      // Runs between the end readings above and the new start readings below, so its time falls in
      // no frame. The same holds for the CSV row and the pictures.
      if (options.control) record.controlMs = controlWorkCpuMs();
      record.residentMb = residentMegabytes();
      csv.add(record);
      for (int frame : options.pictureFrames)
        if (frame == record.frame) savePicture(options.picturePrefix, number, frame);
      // Keeps the first reading at 20 pieces or more, with 0 meaning none yet. Testing for exactly
      // 20 could miss it if one frame adds several pieces.
      if (record.pieces >= 20 && watch.result.residentAtPiece20Mb == 0.0)
        watch.result.residentAtPiece20Mb = record.residentMb;
      if (record.pieces >= 100 && watch.result.residentAtPiece100Mb == 0.0)
        watch.result.residentAtPiece100Mb = record.residentMb;
      if (record.frame <= RaceResult::kFirstFrames) watch.result.firstFramesMs.push_back(record.frameMs);
      // The first frame of each race is kept apart, so the distributions, which run on over all
      // races, describe frames from the second on.
      if (record.frame == 1) {
        watch.result.firstFrameMs = record.frameMs;
      } else {
        summary.frameMs.add(record.frameMs);
        summary.frameMainCpuMs.add(record.frameMainCpuMs);
        summary.frameProcessCpuMs.add(record.frameProcessCpuMs);
        summary.gameMs.add(record.gameMs);
        summary.gameWallMs.add(record.gameWallMs);
        // This list gains an entry per frame, unlike the distributions, so a long run with passes
        // timed adds to the memory it reports.
        if (options.passes)
          summary.passFrames.push_back(
              {raceRenderer()->passTimes, record.frameMs, record.frameProcessCpuMs, record.frameMainCpuMs});
        if (options.control) summary.controlMs.add(record.controlMs);
      }

      const std::string world = worldShowing(r.camera());
      // Going to a second world and back counts two portals but two worlds visited, as the first
      // is already in the list. A portal that leads to the same sky is not noticed.
      if (!world.empty() && world != watch.world) {
        ++watch.result.portalsPassed;
        watch.world = world;
        auto& visited = watch.result.worldsVisited;
        if (std::find(visited.begin(), visited.end(), world) == visited.end()) visited.push_back(world);
      }
      // Opens the next frame's measurement after all the recording is done. Work added to this
      // callback belongs above these readings.
      watch.frameStart = wallSeconds();
      watch.frameStartMainCpu = threadCpuSeconds();
      watch.frameStartProcessCpu = processCpuSeconds();
      // A race that is already over needs no request to end. Leaving here also keeps the stuck
      // flag as the previous frame set it.
      if (!r.running()) return false;

      // The absolute value lets a ship that rolls backwards count as moving.
      const bool still = std::fabs(r.vehicle()->raycastVehicle->getCurrentSpeedKmHour()) < 5.0f;
      // One frame at 5 km/h or more starts the count again. At 1/60 s per frame it takes about
      // 1200 slow frames in a row to be stuck.
      watch.stillSeconds = still ? watch.stillSeconds + options.dt : 0.0;
      watch.result.stuck = watch.stillSeconds > kStuckSeconds;
      // Escape ends the race at the end of the next frame (the last one), as a player's press
      // would.
      return record.frame + 1 >= options.frames || watch.result.stuck ||
             (options.pieces > 0 && record.pieces >= options.pieces);
    };

    const Game::RaceOutcome outcome = driver.play(plan);
    // A reference into the watch, so what the callbacks collected and the outcome end up in one
    // result before it is copied into the summary.
    RaceResult& result = watch.result;
    result.frames = static_cast<int>(outcome.counters.frames);
    result.score = outcome.stats.score;
    result.health = outcome.stats.health;
    result.boost = outcome.stats.boost;
    result.fell = outcome.fell;
    result.healthUsedUp = outcome.healthUsedUp;
    result.piecesGenerated = static_cast<int>(outcome.counters.piecesGenerated);
    result.piecesRetired = static_cast<int>(outcome.counters.piecesRetired);
    result.averageSpeedKmh = outcome.averageSpeedKmh;
    summary.glErrors += static_cast<int>(outcome.counters.glErrors);

    // Both memory figures are read after play has returned and before the summary grows by this
    // result.
    result.residentAfterMb = residentMegabytes();
    result.heapAfterMb = heapInUseMegabytes();
    summary.races.push_back(result);
    // The base against which the growth over later races can be read.
    if (number == 1) summary.residentAfterFirstRaceMb = result.residentAfterMb;
    // The first reason that holds is printed, so a ship that fell with its health used up is
    // reported as fell. The last wording covers both the frame and the piece limit.
    std::printf("race %d: %d frames, score %lld, %d pieces, %s\n", number, result.frames, result.score,
                result.piecesGenerated,
                result.fell           ? "fell"
                : result.healthUsedUp ? "health used up"
                : result.stuck        ? "stuck"
                                      : "ended by the bench");
    // Shows the line at once even when the output goes to a pipe or a file, where it would
    // otherwise wait in the buffer.
    std::fflush(stdout);
  }
}
