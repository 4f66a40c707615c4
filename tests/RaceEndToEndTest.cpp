// The real game binary on an X server of its own, played with real key events: menu, a race,
// the score screen, back to the menu, quit. Screenshots of the three screens must each show
// something and differ from each other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "app/BestScore.h"
#include "support/GameWindow.h"
#include "support/Process.h"
#include "support/XWindow.h"

using testsupport::gameBinary;
using testsupport::GameWindow;
using testsupport::runProcess;
using testsupport::shellOutput;

namespace {

void sleepSeconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000.0)));
}

bool hasEnded(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Drives the game's window on one display with xdotool and ImageMagick.
class Player {
 public:
  Player(const std::string& display, pid_t pid)
      : game_(GameWindow::ofProcess(display, pid, 30.0)), pid_(pid) {}
  bool found() const { return game_.found(); }
  unsigned long window() const { return game_.number(); }

  // Holds a key for `seconds`: long enough for a slow frame to see it.
  void hold(const std::string& key, double seconds) { game_.hold(key, seconds); }
  void press(const std::string& key) { game_.press(key); }
  void release(const std::string& key) { game_.release(key); }

  // Captures the window into `path`.
  void shoot(const std::string& path) { game_.shoot(path); }
  // Mean brightness (0 to 1) and spread of an image; a blank image has no spread.
  static double mean(const std::string& path) { return measure(path, "mean"); }
  static double spread(const std::string& path) { return measure(path, "standard_deviation"); }
  // Fraction of pixels that differ by more than a few percent between two images.
  static double difference(const std::string& a, const std::string& b) {
    const std::string out = shellOutput("compare -metric AE -fuzz 5% " + a + " " + b + " null: 2>&1");
    const double pixels = std::atof(out.c_str());
    const double total = measure(a, "w*h");
    return total > 0 ? pixels / total : 0.0;
  }

  // Waits until the window's picture satisfies `test`, at most `seconds`.
  template <typename Test>
  bool waitFor(const std::string& path, double seconds, Test test) {
    for (double waited = 0; waited < seconds; waited += 0.5) {
      shoot(path);
      if (test(path)) return true;
      sleepSeconds(0.5);
    }
    return false;
  }

  bool ended() const { return hasEnded(pid_); }

 private:
  static double measure(const std::string& path, const std::string& what) {
    return std::atof(
        shellOutput("convert " + path + " -colorspace Gray -format '%[fx:" + what + "]' info: 2>/dev/null")
            .c_str());
  }

  GameWindow game_;
  pid_t pid_;
};

std::string shotPath(const std::string& name) {
  return std::string(VORTRACK_RUNTIME_DIR) + "/Testing/" + name + "-" + std::to_string(getpid()) + ".png";
}

TEST(RaceEndToEnd, MenuRaceScoreScreenMenuQuit) {
  testsupport::PrivateDisplay display;
  ASSERT_TRUE(display.ok());
  shellOutput("mkdir -p " + std::string(VORTRACK_RUNTIME_DIR) + "/Testing");
  const std::string menuShot = shotPath("menu"), raceShot = shotPath("race"), scoreShot = shotPath("score");
  bool sawScoreScreen = false, backAtMenu = false;
  // A best score from an earlier run, long enough to be told apart on the score screen.
  const std::string dataHome = std::string(std::getenv("HOME")) + "/e2e-data";
  const std::string bestFile = dataHome + "/vortrack/best-score";
  shellOutput("mkdir -p " + dataHome + "/vortrack");
  std::ofstream(bestFile) << formatBestScore(9000000000000);

  const auto result = runProcess(gameBinary(), {"640", "480", "0"}, 240.0,
                                 [&](pid_t pid) {
                                   Player player(display.name(), pid);
                                   ASSERT_TRUE(player.found()) << "the game's window never appeared";
                                   ASSERT_TRUE(player.waitFor(menuShot, 30, [](const std::string& p) {
                                     return Player::spread(p) > 0.05;
                                   })) << "the menu never showed";
                                   // The first title frame is the backdrop alone; the title's text follows a
                                   // frame later.
                                   sleepSeconds(1.0);
                                   player.shoot(menuShot);
                                   player.hold("space", 0.5);
                                   // The title animation takes a few seconds; the race's sky then fills the
                                   // picture.
                                   sleepSeconds(6.0);
                                   player.press("Up");
                                   sleepSeconds(4.0);
                                   player.shoot(raceShot);
                                   player.release("Up");
                                   player.hold("Escape", 0.6);
                                   // The score screen: white text over the race's last picture, dimmed.
                                   sawScoreScreen = player.waitFor(scoreShot, 20, [](const std::string& p) {
                                     return Player::mean(p) < 0.2 && Player::spread(p) > 0.02;
                                   });
                                   player.hold("Escape", 0.6);
                                   backAtMenu =
                                       player.waitFor(shotPath("menu-again"), 20, [&](const std::string& p) {
                                         return Player::difference(p, menuShot) < 0.05;
                                       });
                                   player.press("q");
                                   for (int i = 0; i < 300 && !player.ended(); ++i) sleepSeconds(0.1);
                                   player.release("q");
                                 },
                                 VORTRACK_RUNTIME_DIR, {display.env(), "XDG_DATA_HOME=" + dataHome});

  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.output.find("GL Error!"), std::string::npos) << result.output;
  EXPECT_TRUE(sawScoreScreen) << "no score screen after Escape";
  // "Best: 9000000000000" beneath the score reaches far to the right, where "Best: 0" would
  // leave only the dimmed picture (the screen's 1080-pixel layout scaled to 480 pixels); the
  // lower score of this race leaves the file alone.
  const double bestBand =
      std::atof(shellOutput("convert " + scoreShot +
                            " -crop 110x14+105+104 +repage -colorspace Gray -format '%[fx:maxima]' info:")
                    .c_str());
  EXPECT_GT(bestBand, 0.8) << "the best score read at start is not on the score screen";
  std::ifstream best(bestFile);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(best), {}), formatBestScore(9000000000000));
  EXPECT_TRUE(backAtMenu) << "the menu did not come back after the score screen";
  for (const std::string& shot : {menuShot, raceShot, scoreShot})
    EXPECT_GT(Player::spread(shot), 0.02) << shot << " is blank";
  EXPECT_GT(Player::difference(menuShot, raceShot), 0.2);
  EXPECT_GT(Player::difference(raceShot, scoreShot), 0.2);
  EXPECT_GT(Player::difference(menuShot, scoreShot), 0.2);
}

TEST(RaceEndToEnd, ClosingTheWindowDuringARaceSkipsTheScoreScreenAndEndsWithStatusZero) {
  testsupport::PrivateDisplay display;
  ASSERT_TRUE(display.ok());
  const auto result =
      runProcess(gameBinary(), {"640", "480", "0"}, 120.0,
                 [&](pid_t pid) {
                   Player player(display.name(), pid);
                   ASSERT_TRUE(player.found()) << "the game's window never appeared";
                   player.waitFor(shotPath("close-menu"), 30,
                                  [](const std::string& p) { return Player::spread(p) > 0.05; });
                   player.hold("space", 0.5);
                   sleepSeconds(8.0);
                   ASSERT_TRUE(testsupport::requestWindowClose(display.name(), player.window()));
                   for (int i = 0; i < 300 && !player.ended(); ++i) sleepSeconds(0.1);
                 },
                 VORTRACK_RUNTIME_DIR, {display.env()});
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
}

}  // namespace
