// Ctrl-C, SIGTERM and SIGHUP close the game as the window's close button does: a race they
// interrupt keeps a higher score, and the process ends by the signal (status 128 + N in a shell).
#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "RenderFixtures.h"
#include "app/Application.h"
#include "app/BestScore.h"
#include "app/RaceGame.h"
#include "app/TitleMenu.h"
#include "base/CloseSignals.h"
#include "base/Input.h"
#include "base/ScriptedInput.h"
#include "physics/Vehicle.h"
#include "support/GLContext.h"
#include "support/Process.h"
#include "support/RaceFixture.h"

namespace {

namespace fs = std::filesystem;
using renderfixtures::TempDir;
using testsupport::runProcess;

// Set for the copy of this test program that plays the scripted race: the signal to send itself
// and the folder to keep the best score in.
const char* const kChildSignal = "VORTRACK_CLOSE_SIGNAL_CHILD";
const char* const kChildData = "VORTRACK_CLOSE_SIGNAL_DATA";

// The scripted side, run only as a child of the test below: the game's own set-up, main loop
// and shutdown with scripted keys; the race jumps ahead (score 10), then the signal arrives.
TEST(CloseSignalScript, PlaysARaceThatTheSignalInterrupts) {
  const char* which = std::getenv(kChildSignal);
  if (which == nullptr) GTEST_SKIP() << "runs as the child of CloseSignal.ARaceInterruptedBy...";
  setenv("XDG_DATA_HOME", std::getenv(kChildData), 1);
  const int number = std::atoi(which);

  installCloseSignalHandlers();
  ASSERT_TRUE(testsupport::ensureGLContext());
  int raceFrames = 0;
  {
    ScriptedInput script(0.1);  // the title animation in a few frames
    Game::RaceDriver driver(script);
    startupOptions.width = 640;
    startupOptions.height = 480;
    startupOptions.fullscreen = false;
    loadBestScore();
    setUpMenu();
    Game::RacePlan plan;
    plan.eachFrame = [&](Game::RaceGame& r) {
      raceFrames = static_cast<int>(r.view().counters().frames);
      if (raceFrames == 3) testsupport::placeVehicle(r, glm::vec3(0.0f, 1.5f, 1300.0f));
      if (raceFrames == 5) raise(number);
      return false;
    };
    plan.mostFrames = 300;  // never hang on a fault
    driver.play(plan);
    for (int frame = 0; frame < 2000 && runMainLoopFrame(); ++frame) {
    }
  }
  shutdown();
  std::printf("race frames %d, close signal %d\n", raceFrames, static_cast<int>(closeSignal()));
  std::fflush(stdout);
  // The test program's own scratch home: its main never gets to remove it.
  std::error_code ignored;
  fs::remove_all(std::getenv("HOME"), ignored);
  endByCloseSignal();
  FAIL() << "still running after the close signal";
}

TEST(CloseSignal, ARaceInterruptedByCtrlCKeepsItsHigherScoreAndTheProcessEndsByTheSignal) {
  TempDir data;
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const auto result =
      runProcess(self, {"--gtest_filter=CloseSignalScript.*"}, 240.0, nullptr, VORTRACK_RUNTIME_DIR,
                 {std::string(kChildSignal) + "=" + std::to_string(SIGINT),
                  std::string(kChildData) + "=" + data.path()});
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.signal, SIGINT) << result.output;
  // The frame after the signal was the race's last one.
  EXPECT_NE(result.output.find("race frames 6, close signal 2"), std::string::npos) << result.output;
  std::ifstream best(data.path() + "/vortrack/best-score");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(best), {}), formatBestScore(10)) << result.output;
}

// The real game: each signal ends it at the title menu, by that signal, without a message.
TEST(CloseSignal, TheGameEndsByEachCloseSignal) {
  testsupport::PrivateDisplay display;
  ASSERT_TRUE(display.ok());
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(number));
    std::chrono::steady_clock::time_point sent;
    const auto result = runProcess(testsupport::gameBinary(), {"640", "480", "0"}, 120.0,
                                   [&](pid_t pid) {
                                     ASSERT_FALSE(testsupport::findGameWindow(display.name(), pid).empty())
                                         << "no window";
                                     std::this_thread::sleep_for(std::chrono::milliseconds(500));
                                     sent = std::chrono::steady_clock::now();
                                     kill(pid, number);
                                   },
                                   VORTRACK_RUNTIME_DIR, {display.env(), "SDL_AUDIODRIVER=dummy"});
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.signal, number) << result.output;
    EXPECT_EQ(result.output, "you are executing '" + testsupport::gameBinary() + "'\n");
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(30 * testsupport::kTimeScale));
  }
}

}  // namespace
