/*
 * Plays the title, a race and its score screen from a plan, without a person. The race runs to its
 * end inside one runMainLoopFrame call, so play steers it through callbacks: raceObserver when it
 * is built, the frame-end hook while it runs, and alsoPoll on the score screen. The constructors
 * save the global state and the destructor puts it back.
 */
#include "app/RaceDriver.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/Application.h"
#include "app/TitleMenu.h"
#include "base/Input.h"
#include "base/ScriptedInput.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"

namespace Game {

// owned_ has to be declared before input_ in the class, as members are initialised in declaration
// order.
RaceDriver::RaceDriver() : owned_(std::make_unique<ScriptedInput>()), input_(owned_.get()) { install(); }

// The caller keeps ownership, and `input` must outlive the driver, whose destructor still writes
// to it.
RaceDriver::RaceDriver(ScriptedInput& input) : input_(&input) { install(); }

void RaceDriver::install() {
  savedSource_ = inputSource();
  savedCamera_ = activeCamera;
  savedScreen_ = shownScreen();
  savedCloseRequest_ = closeRequested();
  savedObserver_ = raceObserver;
  savedMode_ = selectedRaceMode();
  savedStep_ = input_->step;
  savedAlsoPoll_ = input_->alsoPoll;
  setInputSource(input_);
}

RaceDriver::~RaceDriver() {
  // Emptied before the poll below, which must still read this source; the saved source therefore
  // returns last.
  input_->keys.clear();
  input_->pads.clear();
  input_->step = savedStep_;
  input_->alsoPoll = savedAlsoPoll_;
  // The seam forgets whatever key or pad it last read held.
  pollEvents();
  raceObserver = savedObserver_;
  setSelectedRaceMode(savedMode_);
  requestClose(savedCloseRequest_);
  setShownScreen(savedScreen_);
  activeCamera = savedCamera_;
  setInputSource(savedSource_);
}

void RaceDriver::showTitle(int width, int height) {
  // The size counts only when the menu is built here; an existing menu ignores it.
  if (menuRoot == nullptr) {
    startupOptions.width = width;
    startupOptions.height = height;
    setUpMenu();
  }
  activeCamera = menuCamera;
  setShownScreen(GameScreen::Title);
}

RaceOutcome RaceDriver::play(const RacePlan& plan) {
  RaceOutcome outcome;
  Autopilot autopilot(plan.autopilotSettings);
  RaceGame* race = nullptr;
  bool onScoreScreen = false;
  ScriptedInput& input = *input_;

  // The callbacks refer to this function's locals, so raceObserver and alsoPoll are put back
  // before it returns.
  raceObserver = [&](RaceGame& built) {
    race = &built;
    outcome.started = true;
    input.keys.clear();
    input.step = plan.raceStep;
    if (plan.atStart) plan.atStart(built);
    built.setOnFrameEnd([&](RaceGame& r) {
      const RaceView view = r.view();
      if (view.running() && plan.autopilot) autopilot.drive(view, input.keys);
      // Called after the autopilot, so it can still change the keys, and also on the frame that
      // finds the race over, where its answer no longer counts.
      const bool end = plan.eachFrame && plan.eachFrame(r);
      if (view.running()) {
        if (end) input.keys.insert(GLFW_KEY_ESCAPE);
        if (view.counters().frames >= plan.mostFrames) requestClose(true);
        return;
      }
      outcome.counters = view.counters();
      outcome.stats = RaceStats{view.score(), view.boost(), view.health(), view.lastBoostScore()};
      outcome.fell = view.vehiclePosition().y < -5.0f;
      outcome.healthUsedUp = view.health() <= 0.0f;
      outcome.averageSpeedKmh = autopilot.averageSpeedKmh();
      // The Escape that ended the race is let go on the score screen's first poll.
      input.keys.clear();
      onScoreScreen = true;
    });
  };
  const std::function<void()> alsoPoll = input.alsoPoll;
  input.alsoPoll = [&] {
    if (alsoPoll) alsoPoll();
    if (!onScoreScreen) return;
    // Polls count from 1: a leaveOnPoll of 3 presses Escape on the third, and 0 never does,
    // leaving mostScoreScreenPolls to end the screen.
    const int poll = ++outcome.scoreScreenPolls;
    if (poll == 1) outcome.results = race->view().results();
    if (plan.eachScoreScreenPoll) plan.eachScoreScreenPoll(*race, poll);
    if (plan.leaveOnPoll > 0 && poll == plan.leaveOnPoll) input.keys.insert(GLFW_KEY_ESCAPE);
    if (poll >= plan.mostScoreScreenPolls) requestClose(true);
  };

  // Space on the title, then its animation until the race has been played inside one of its
  // frames.
  setSelectedRaceMode(plan.mode);
  input.step = plan.titleStep;
  if (plan.start)
    plan.start(input);
  else
    input.keys = {GLFW_KEY_SPACE};
  // raceObserver sets `started` in the middle of a frame, so the loop stops after the frame that
  // held the race. If none starts, mostTitleFrames bounds the wait and `started` stays false.
  for (int frame = 0; !outcome.started && frame < plan.mostTitleFrames; ++frame) {
    const bool goesOn = runMainLoopFrame();
    if (plan.eachTitleFrame) plan.eachTitleFrame();
    if (!goesOn) break;
  }
  // input.step is not reset here; the destructor does that.
  input.keys.clear();
  input.alsoPoll = alsoPoll;
  raceObserver = savedObserver_;
  setSelectedRaceMode(savedMode_);
  return outcome;
}

}  // namespace Game
