#pragma once
// The fixture of the tests that race: a real context, the title set up at 640 x 480 and shown,
// and a race driver whose scripted input (a clock moving on by 1/60 s a reading) is the game's
// input source for the test. When the test ends the driver puts back everything it touched.
#include <glm/glm.hpp>
#include <memory>

#include "app/RaceDriver.h"
#include "app/RaceGame.h"
#include "app/RaceMode.h"
#include "base/ScriptedInput.h"
#include "support/GLContext.h"

class RaceTest : public GLTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  ScriptedInput& script() { return driver_->input(); }
  Game::RaceDriver& driver() { return *driver_; }

  // A race built as the title builds it and, unless `started` is false, ready for its first
  // frame (startRun).
  std::unique_ptr<Game::RaceGame> newRace(RaceMode mode = RaceMode::Endless, bool started = true);

 private:
  std::unique_ptr<Game::RaceDriver> driver_;
};

namespace testsupport {

// Puts the race's chassis at `position` (body, motion state and interpolation alike), at rest.
void placeVehicle(Game::RaceGame& race, glm::vec3 position);

// Reports `times` contacts of the vehicle with a prop tagged `typeTag` to the race's collision
// rule, as the physics step would: a stand-in prop in the race's world, gone afterwards.
void touch(Game::RaceGame& race, int typeTag, int times = 1);

}  // namespace testsupport
