#pragma once
// Plays races as a player does, for the bench and the tests: from the title (Space, then the
// title's animation), through the game's own race code with scripted keys (or the autopilot's)
// and a simulated clock, over the score screen (a fresh Escape) and back to the title.
//
// A driver installs its scripted input as the game's input source for as long as it lives, and
// when it goes puts back everything it touched: the input source, the active camera, the shown
// screen, the window's close request, the race observer and the chosen way to race.
#include <cstdint>
#include <functional>
#include <memory>

#include "app/Autopilot.h"
#include "app/RaceGame.h"
#include "app/RaceMode.h"

class Camera;
class InputSource;
class ScriptedInput;
enum class GameScreen;

namespace Game {

// How one race is played.
struct RacePlan {
  RaceMode mode = RaceMode::Endless;
  // Simulated seconds per frame on the title while its animation leads into the race (it is not
  // what is measured, so it runs in few frames), and in the race.
  double titleStep = 0.1;
  double raceStep = 1.0 / 60.0;
  // Drives with the autopilot: after every race frame it chooses the driving keys of the next.
  bool autopilot = false;
  Autopilot::Settings autopilotSettings;
  // How the title is asked to start the race: Space held by default (the race's first frame
  // sees the keys let go). A pad's Start, say, is the plan's to let go.
  std::function<void(ScriptedInput&)> start;
  // After every title frame until the race has been played.
  std::function<void()> eachTitleFrame;
  // The title frames after which the driver gives up when no race has started.
  int mostTitleFrames = 2000;
  // Once the race is built, before its first frame.
  std::function<void(RaceGame&)> atStart;
  // After every race frame, the last included, and after the autopilot chose its keys: true ends
  // the race with Escape, which its next frame sees, as a player's press would.
  std::function<bool(RaceGame&)> eachFrame;
  // At every poll of the score screen, numbered from 1.
  std::function<void(RaceGame&, int poll)> eachScoreScreenPoll;
  // The score screen sees Escape let go from its first poll, and pressed anew on this one (on
  // none with 0: the plan leaves it itself).
  int leaveOnPoll = 2;
  // Never hang on a fault: the window is asked to close after this many race frames or score
  // screen polls.
  int64_t mostFrames = 1000000;
  int mostScoreScreenPolls = 200;
};

// What the driver saw of a race, taken on its last frame and, for the results, on the score
// screen's first poll (left at their defaults when a close request skipped the screen).
struct RaceOutcome {
  bool started = false;
  RaceCounters counters;
  RaceStats stats;
  // The ship was below the track, or the health was used up, when the race ended.
  bool fell = false;
  bool healthUsedUp = false;
  double averageSpeedKmh = 0.0;
  int scoreScreenPolls = 0;
  RaceResults results;
};

class RaceDriver {
 public:
  // With a scripted input of its own, its clock moving on by 1/60 s at every reading.
  RaceDriver();
  // With `input` (which must outlive the driver), the bench's own.
  explicit RaceDriver(ScriptedInput& input);
  // Puts back everything the driver touched.
  ~RaceDriver();
  RaceDriver(const RaceDriver&) = delete;
  RaceDriver& operator=(const RaceDriver&) = delete;

  ScriptedInput& input() { return *input_; }

  // Sets the title up when it is not yet (with a window of this size) and shows it, as the game
  // does after a race.
  void showTitle(int width = 640, int height = 480);

  // Plays one race from the title to the title again.
  RaceOutcome play(const RacePlan& plan);

 private:
  // Saves what it will put back, then installs `input_`.
  void install();

  std::unique_ptr<ScriptedInput> owned_;
  ScriptedInput* input_;

  // What is put back.
  InputSource* savedSource_ = nullptr;
  Camera* savedCamera_ = nullptr;
  GameScreen savedScreen_{};
  bool savedCloseRequest_ = false;
  std::function<void(RaceGame&)> savedObserver_;
  RaceMode savedMode_ = RaceMode::Endless;
  double savedStep_ = 0.0;
  std::function<void()> savedAlsoPoll_;
};

}  // namespace Game
