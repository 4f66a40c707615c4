// What a player hears in a race, recorded through SDL's disk driver with the game's own sounds:
// a boost cube's pick-up over the engine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/RaceGame.h"
#include "app/TitleMenu.h"
#include "base/Input.h"
#include "base/ScriptedInput.h"
#include "base/Sound.h"
#include "base/TypeTag.h"
#include "physics/Props.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "support/GLContext.h"

namespace {

namespace fs = std::filesystem;

class RaceSoundsGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    setInputSource(&script);
    if (menuRoot == nullptr) {
      startupOptions.width = 640;
      startupOptions.height = 480;
      setUpMenu();
    }
    SoundSystem::release();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recordingPath.c_str(), 1);
    SoundSystem::init();
    SoundSystem::setVolumes(100, 100);
    race = new Game::RaceGame(window);
    race->startRun();
  }
  void TearDown() override {
    delete race;
    SoundSystem::release();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fs::remove(recordingPath);
    activeCamera = menuCamera;
    setInputSource(&glfwInputSource());
    GLTest::TearDown();
  }

  // Race frames of 1/60 s for `seconds` of wall-clock time (the disk driver records in real time).
  void raceFor(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) race->frame(1.0f / 60.0f);
  }

  // The loudest sample of the left channel in each tenth of a second recorded.
  std::vector<int> loudestPerTenth() const {
    std::ifstream in(recordingPath, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> loudest;
    const size_t tenth = 4 * 4410;  // stereo 16-bit frames at 44.1 kHz
    for (size_t start = 0; start + tenth <= bytes.size(); start += tenth) {
      int peak = 0;
      for (size_t i = start; i < start + tenth; i += 4) {
        const short sample = static_cast<short>((static_cast<unsigned char>(bytes[i + 1]) << 8) |
                                                static_cast<unsigned char>(bytes[i]));
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
      }
      loudest.push_back(peak);
    }
    return loudest;
  }

  const fs::path recordingPath =
      fs::temp_directory_path() / ("vortrack-race-sounds-" + std::to_string(getpid()) + ".raw");
  ScriptedInput script;
  Game::RaceGame* race = nullptr;
};

TEST_F(RaceSoundsGLTest, ABoostCubeDrivenIntoIsHeardOverTheEngine) {
  ASSERT_TRUE(SoundSystem::soundEnabled);
  raceFor(1.0);  // the ship settles on the road, the engine idles
  // The tenths recorded so far (the driver writes as it plays).
  const size_t beforeCube = static_cast<size_t>(fs::file_size(recordingPath) / (4 * 4410));
  const glm::vec3 at = race->view().vehicle()->getPosition();
  auto* cube = new ColoredCube(at, glm::vec3(2.0f), glm::vec3(1.0f), Ghost);
  cube->setTypeTag(TypeTag::BoostCube);
  const float boostBefore = race->view().boost();
  raceFor(1.0);
  EXPECT_GT(race->view().boost(), boostBefore) << "the cube was never picked up";
  SoundSystem::release();
  delete cube;

  const std::vector<int> loudest = loudestPerTenth();
  ASSERT_GT(beforeCube, 2u);
  ASSERT_GT(loudest.size(), beforeCube + 2);
  const int idle = *std::max_element(loudest.begin(), loudest.begin() + beforeCube - 1);
  const int pickUp = *std::max_element(loudest.begin() + beforeCube, loudest.end());
  std::printf("loudest sample: engine idling %d, with the pick-up %d\n", idle, pickUp);
  EXPECT_GT(pickUp, idle + 8000) << "the pick-up is not heard over the engine";
}

}  // namespace
