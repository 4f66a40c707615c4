#include "RaceBench.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Autopilot.h"
#include "Measure.h"
#include "base/ScriptedInput.h"
#include "app/Application.h"
#include "app/CacheWarmUp.h"
#include "app/RaceGame.h"
#include "app/TitleMenu.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "render/RaceRenderer.h"
#include "render/Screenshot.h"
#include "app/Display.h"
#include "world/GameWorld.h"

namespace {

// The bench gives a race up when the ship has stood still this long (simulated seconds).
constexpr double kStuckSeconds = 20.0;

// Simulated length of a title-menu frame while its animation leads into the race: the animation
// is not measured, so it runs in few frames.
constexpr double kMenuStep = 0.1;

// The name under which the world registry keeps the world whose sky the camera shows, or "".
std::string worldShowing(const Camera* camera) {
  if (camera == nullptr) return "";
  for (const auto& entry : worldRegistry)
    if (entry.second->getSkyBox() == camera->skyBox) return entry.first;
  return "";
}

// What the bench keeps while one race runs.
struct RaceWatch {
  int number = 0;
  double frameStart = 0.0;
  double frameStartMainCpu = 0.0;
  double frameStartProcessCpu = 0.0;
  double stillSeconds = 0.0;
  RaceResult result;
  std::string world;
};

// Writes the frame just shown to <prefix>-<race>-<frame>.png and says where. The swap leaves the
// software rasteriser's back buffer as it was, so the picture is read from there.
void savePicture(const std::string& prefix, int race, int frame) {
  const std::string path = prefix + "-" + std::to_string(race) + "-" + std::to_string(frame) + ".png";
  if (saveFramePng(framebufferWidth, framebufferHeight, path))
    std::printf("picture of race %d frame %d: %s\n", race, frame, path.c_str());
  else
    std::printf("could not write the picture of race %d frame %d to %s\n", race, frame, path.c_str());
}

}  // namespace

void runRaceBench(ScriptedInput& input, BenchSummary& summary, CsvLog& csv) {
  const BenchOptions& options = summary.options;
  Autopilot::Settings settings;
  settings.boost = options.boost;
  Autopilot autopilot(settings);
  if (options.seed >= 0) std::srand(static_cast<unsigned>(options.seed));
  selectedRaceMode = options.daily ? RaceMode::Daily : RaceMode::Endless;
  // The score screen waits for Escape to be released and pressed again: a tap is one poll with
  // the key up, then down from the next poll on.
  int tapPolls = 0;
  input.alsoPoll = [&] {
    glfwPollEvents();
    if (tapPolls > 0 && --tapPolls == 0) input.keys.insert(GLFW_KEY_ESCAPE);
  };

  for (int number = 1; number <= options.races; ++number) {
    RaceWatch watch;
    watch.number = number;
    bool raceStarted = false;

    raceObserver = [&](Game::RaceGame& race) {
      raceStarted = true;
      // The title's set-up made the race renderer in one of the title's frames.
      raceRenderer()->timePasses = options.passes;
      if (summary.warmUpDoneSeconds == 0.0) summary.warmUpDoneSeconds = secondsSinceProcessStart();
      if (options.daily)
        std::printf("race %d: daily track %s, %s\n", number, dayName(race.day).c_str(),
                    race.hasGhost ? "with the day's ghost" : "no ghost yet");
      input.keys.clear();
      input.step = options.dt;
      autopilot.reset();
      watch.world = "DefaultWorld";
      watch.result.worldsVisited.push_back(watch.world);
      watch.frameStart = wallSeconds();
      watch.frameStartMainCpu = threadCpuSeconds();
      watch.frameStartProcessCpu = processCpuSeconds();
      race.onFrameEnd = [&](Game::RaceGame& r) {
        const double end = wallSeconds();
        const double endMainCpu = threadCpuSeconds(), endProcessCpu = processCpuSeconds();
        FrameRecord record;
        record.race = number;
        record.frame = static_cast<int>(r.counters.frames);
        record.pieces = static_cast<int>(r.counters.piecesGenerated);
        record.frameMs = (end - watch.frameStart) * 1000.0;
        record.frameMainCpuMs = (endMainCpu - watch.frameStartMainCpu) * 1000.0;
        record.frameProcessCpuMs = (endProcessCpu - watch.frameStartProcessCpu) * 1000.0;
        record.gameMs = r.counters.gameCpuSeconds * 1000.0;
        record.gameWallMs = r.counters.gameSeconds * 1000.0;
        record.physicsMs = r.counters.physicsCpuSeconds * 1000.0;
        record.sceneMs = r.counters.sceneCpuSeconds * 1000.0;
        record.trackMs = r.counters.trackCpuSeconds * 1000.0;
        record.health = static_cast<int>(r.health);
        record.boost = static_cast<int>(r.boost);
        if (options.control) record.controlMs = controlWorkCpuMs();
        record.residentMb = residentMegabytes();
        csv.add(record);
        for (int frame : options.pictureFrames)
          if (frame == record.frame) savePicture(options.picturePrefix, number, frame);
        if (record.pieces >= 20 && watch.result.residentAtPiece20Mb == 0.0)
          watch.result.residentAtPiece20Mb = record.residentMb;
        if (record.pieces >= 100 && watch.result.residentAtPiece100Mb == 0.0)
          watch.result.residentAtPiece100Mb = record.residentMb;
        if (record.frame <= RaceResult::kFirstFrames) watch.result.firstFramesMs.push_back(record.frameMs);
        if (record.frame == 1) {
          watch.result.firstFrameMs = record.frameMs;
        } else {
          summary.frameMs.add(record.frameMs);
          summary.frameMainCpuMs.add(record.frameMainCpuMs);
          summary.frameProcessCpuMs.add(record.frameProcessCpuMs);
          summary.gameMs.add(record.gameMs);
          summary.gameWallMs.add(record.gameWallMs);
          if (options.passes)
            summary.passFrames.push_back(
                {raceRenderer()->passTimes, record.frameMs, record.frameProcessCpuMs, record.frameMainCpuMs});
          if (options.control) summary.controlMs.add(record.controlMs);
        }

        const std::string world = worldShowing(r.camera);
        if (!world.empty() && world != watch.world) {
          ++watch.result.portalsPassed;
          watch.world = world;
          auto& visited = watch.result.worldsVisited;
          if (std::find(visited.begin(), visited.end(), world) == visited.end()) visited.push_back(world);
        }

        if (r.running) {
          autopilot.drive(r, input.keys);
          const bool still = std::fabs(r.vehicle->raycastVehicle->getCurrentSpeedKmHour()) < 5.0f;
          watch.stillSeconds = still ? watch.stillSeconds + options.dt : 0.0;
          watch.result.stuck = watch.stillSeconds > kStuckSeconds;
          const bool enough = record.frame + 1 >= options.frames || watch.result.stuck ||
                              (options.pieces > 0 && record.pieces >= options.pieces);
          // Escape ends the race at the end of the next frame (the last one), as a player's press
          // would.
          if (enough) input.keys.insert(GLFW_KEY_ESCAPE);
        } else {
          RaceResult& result = watch.result;
          result.frames = record.frame;
          result.score = r.score;
          result.health = r.health;
          result.boost = r.boost;
          result.fell = r.vehicle->getPosition().y < -5.0f;
          result.healthUsedUp = r.health <= 0.0f;
          result.piecesGenerated = static_cast<int>(r.counters.piecesGenerated);
          result.piecesRetired = static_cast<int>(r.counters.piecesRetired);
          result.averageSpeedKmh = autopilot.averageSpeedKmh();
          summary.glErrors += static_cast<int>(r.counters.glErrors);
          input.keys.clear();
          tapPolls = 2;
        }
        watch.frameStart = wallSeconds();
        watch.frameStartMainCpu = threadCpuSeconds();
        watch.frameStartProcessCpu = processCpuSeconds();
      };
    };

    // Space in the title menu, then its animation until the race has been played. The warm-up
    // is done once a title frame or the race's set-up finished it.
    input.keys = {GLFW_KEY_SPACE};
    input.step = kMenuStep;
    while (!raceStarted) {
      runMainLoopFrame();
      if (summary.warmUpDoneSeconds == 0.0 && raceCachesWarm()) summary.warmUpDoneSeconds = secondsSinceProcessStart();
    }
    input.keys.clear();
    tapPolls = 0;
    raceObserver = nullptr;

    watch.result.residentAfterMb = residentMegabytes();
    watch.result.heapAfterMb = heapInUseMegabytes();
    summary.races.push_back(watch.result);
    if (number == 1) summary.residentAfterFirstRaceMb = watch.result.residentAfterMb;
    const RaceResult& r = watch.result;
    std::printf("race %d: %d frames, score %lld, %d pieces, %s\n", number, r.frames, r.score, r.piecesGenerated,
                r.fell ? "fell" : r.healthUsedUp ? "health used up" : r.stuck ? "stuck" : "ended by the bench");
    std::fflush(stdout);
  }
  input.alsoPoll = glfwPollEvents;
  selectedRaceMode = RaceMode::Endless;
}
