// The real game binary on an X server of its own, driven with real key events: the settings
// screen switches to a 1280 x 720 window and low quality, a race shows at that size (its F12
// picture proves it), and the next start opens with the same settings.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/SettingsScreen.h"
#include "support/GameWindow.h"
#include "support/Process.h"

namespace fs = std::filesystem;
using testsupport::GameWindow;
using testsupport::shellOutput;

namespace {

void sleepSeconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000.0)));
}

bool hasEnded(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The game's window on one display, played with xdotool.
struct Window {
  GameWindow game;
  pid_t pid;

  Window(const std::string& display, pid_t pid) : game(GameWindow::ofProcess(display, pid)), pid(pid) {}
  void tap(const std::string& key) const {
    game.hold(key, 0.4 * testsupport::kTimeScale);
    sleepSeconds(0.3);
  }
  std::string size() const { return game.size(); }
  double brightness() const { return game.brightness(); }
  // S on the title until the dark settings screen shows: a tap that ends inside the title's
  // first frames may come before the title looks at S.
  bool openSettings() const {
    for (int tries = 0; tries < 4; ++tries) {
      tap("s");
      if (waitFor(5, [&] { return brightness() < 0.1; })) return true;
    }
    return false;
  }
  // A digest of the window's picture, to see a screen react.
  std::string picture() const { return game.run("import -window " + game.id() + " -format '%#' info:"); }
  // The picture once two readings a second apart agree (empty when it never settles).
  std::string settled() const {
    std::string before = picture();
    for (int i = 0; i < 60; ++i) {
      sleepSeconds(1.0);
      const std::string now = picture();
      if (now == before) return now;
      before = now;
    }
    return "";
  }
  // Taps `key` and waits until the picture changed (false when it did not within `seconds`): the
  // screen took the key before the next one comes, however slow its frames are.
  bool tapAndSeeChange(const std::string& key, double seconds = 40.0) const {
    const std::string before = picture();
    tap(key);
    return waitFor(seconds, [&] { return picture() != before; });
  }
  // Polls `test` every half second for at most `seconds`.
  template <typename Test>
  bool waitFor(double seconds, Test test) const {
    for (double waited = 0; waited < seconds * testsupport::kTimeScale; waited += 0.5) {
      if (test()) return true;
      sleepSeconds(0.5);
    }
    return false;
  }
  void quit() const {
    game.press("q");
    for (int i = 0; i < 300 && !hasEnded(pid); ++i) sleepSeconds(0.1);
    game.run("xdotool keyup q");
  }
};

TEST(SettingsEndToEnd, WindowedLowQualityChosenOnTheScreenHoldsForTheRaceAndTheNextStart) {
  testsupport::PrivateDisplay display;
  ASSERT_TRUE(display.ok());
  const fs::path root = fs::path(getenv("HOME")) / "settings-e2e";
  fs::remove_all(root);
  const fs::path configHome = root / "config", pictures = root / "pictures";
  const fs::path file = configHome / "vortrack" / "settings.toml";
  const std::vector<std::string> environment = {display.env(), "XDG_CONFIG_HOME=" + configHome.string(),
                                                "XDG_PICTURES_DIR=" + pictures.string()};

  std::string windowedSize, picture, pictureSize;
  const auto first = testsupport::runProcess(
      testsupport::gameBinary(), {}, 240.0,
      [&](pid_t pid) {
        const Window game(display.name(), pid);
        ASSERT_TRUE(game.game.found()) << "the game's window never appeared";
        ASSERT_TRUE(game.waitFor(30, [&] { return game.brightness() > 0.3; })) << "the title never showed";
        EXPECT_EQ(game.size(), "1920x1080") << "the defaults: fullscreen on the 1920 x 1080 screen";
        ASSERT_TRUE(game.openSettings()) << "the settings screen never showed";
        game.tap("Right");  // Display: Windowed
        EXPECT_TRUE(game.waitFor(20, [&] { return game.size() == "1280x720"; })) << game.size();
        windowedSize = game.size();
        game.tap("Down");
        game.tap("Down");
        game.tap("Left");  // Quality: Medium
        game.tap("Left");  // Quality: Low
        game.tap("Escape");
        ASSERT_TRUE(game.waitFor(20, [&] { return game.brightness() > 0.3; })) << "the title never came back";
        game.tap("space");
        sleepSeconds(8.0);  // the title animation, then the race
        game.tap("F12");
        EXPECT_TRUE(game.waitFor(30, [&] {
          std::error_code missing;
          for (const auto& entry : fs::directory_iterator(pictures / "vortrack", missing))
            picture = entry.path().string();
          return !picture.empty();
        })) << "F12 wrote no picture";
        game.tap("Escape");
        sleepSeconds(2.0);
        game.tap("Escape");
        sleepSeconds(1.0);
        game.quit();
      },
      VORTRACK_RUNTIME_DIR, environment);
  ASSERT_FALSE(first.timedOut) << first.output;
  EXPECT_EQ(first.exitStatus, 0) << first.output;
  EXPECT_EQ(first.output.find("GL Error!"), std::string::npos) << first.output;
  EXPECT_EQ(windowedSize, "1280x720");
  ASSERT_FALSE(picture.empty());
  EXPECT_NE(first.output.find("Screenshot saved as " + picture), std::string::npos) << first.output;
  EXPECT_EQ(shellOutput("identify -format '%wx%h' " + picture), "1280x720");
  const std::string saved = readFile(file);
  EXPECT_NE(saved.find("fullscreen = false"), std::string::npos) << saved;
  EXPECT_NE(saved.find("window_width = 1280"), std::string::npos) << saved;
  EXPECT_NE(saved.find("quality = \"low\""), std::string::npos) << saved;

  std::string startSize;
  const auto second = testsupport::runProcess(
      testsupport::gameBinary(), {}, 120.0,
      [&](pid_t pid) {
        const Window game(display.name(), pid);
        ASSERT_TRUE(game.game.found()) << "the game's window never appeared";
        ASSERT_TRUE(game.waitFor(30, [&] { return game.brightness() > 0.3; })) << "the title never showed";
        startSize = game.size();
        game.quit();
      },
      VORTRACK_RUNTIME_DIR, environment);
  ASSERT_FALSE(second.timedOut) << second.output;
  EXPECT_EQ(second.exitStatus, 0) << second.output;
  EXPECT_EQ(startSize, "1280x720") << "the window of the last run";
  EXPECT_EQ(readFile(file), saved) << "nothing changed, so nothing was written";

  // The command line's display holds for its run and leaves the file alone.
  const auto third = testsupport::runProcess(
      testsupport::gameBinary(), {"800", "600", "0"}, 120.0,
      [&](pid_t pid) {
        const Window game(display.name(), pid);
        ASSERT_TRUE(game.game.found());
        EXPECT_TRUE(game.waitFor(30, [&] { return game.size() == "800x600"; }));
        game.quit();
      },
      VORTRACK_RUNTIME_DIR, environment);
  EXPECT_EQ(third.exitStatus, 0) << third.output;
  EXPECT_EQ(readFile(file), saved);
  fs::remove_all(root);
}

// The controls screen from the settings screen binds W to accelerating; the file keeps it, and
// the next start shows the controls screen with W, as the first run did once W was bound.
TEST(SettingsEndToEnd, AKeyBoundOnTheControlsScreenIsThereAtTheNextStart) {
  testsupport::PrivateDisplay display;
  ASSERT_TRUE(display.ok());
  const fs::path root = fs::path(getenv("HOME")) / "controls-e2e";
  fs::remove_all(root);
  const fs::path configHome = root / "config";
  const fs::path file = configHome / "vortrack" / "settings.toml";
  const std::vector<std::string> environment = {display.env(), "XDG_CONFIG_HOME=" + configHome.string()};
  // Settings screen, then Down more often than there are lines (the cursor stops on the last,
  // Controls, even if a loaded machine loses a tap), then Enter: the controls screen.
  const auto openControls = [](const Window& game) {
    ASSERT_TRUE(game.openSettings()) << "the settings screen never showed";
    const std::string top = game.picture();
    for (int line = 0; line < static_cast<int>(settingsScreenOptions().size()) + 5; ++line) game.tap("Down");
    ASSERT_TRUE(game.waitFor(20, [&] { return game.picture() != top; }));
    ASSERT_TRUE(game.tapAndSeeChange("Return")) << "the controls screen never showed";
  };
  std::string designs, bound, boundAtNextStart;
  const auto first = testsupport::runProcess(
      testsupport::gameBinary(), {"1280", "720", "0"}, 240.0,
      [&](pid_t pid) {
        const Window game(display.name(), pid);
        ASSERT_TRUE(game.game.found()) << "the game's window never appeared";
        ASSERT_TRUE(game.waitFor(30, [&] { return game.brightness() > 0.3; })) << "the title never showed";
        openControls(game);
        designs = game.settled();
        ASSERT_TRUE(game.tapAndSeeChange("Return")) << "Accelerate never waited for a key";
        ASSERT_TRUE(game.tapAndSeeChange("w")) << "W was not bound";
        ASSERT_TRUE(game.tapAndSeeChange("Escape")) << "the settings screen never came back";
        ASSERT_TRUE(game.tapAndSeeChange("Return")) << "the controls screen never came back";
        bound = game.settled();
        game.tap("Escape");  // back to the settings screen
        game.tap("Escape");  // back to the title
        ASSERT_TRUE(game.waitFor(20, [&] { return game.brightness() > 0.3; })) << "the title never came back";
        game.quit();
      },
      VORTRACK_RUNTIME_DIR, environment);
  ASSERT_FALSE(first.timedOut) << first.output;
  EXPECT_EQ(first.exitStatus, 0) << first.output;
  const std::string saved = readFile(file);
  EXPECT_NE(saved.find("accelerate = \"W\""), std::string::npos) << saved;
  EXPECT_FALSE(designs.empty());
  EXPECT_NE(bound, designs) << "the screen shows the new key";

  const auto second = testsupport::runProcess(
      testsupport::gameBinary(), {"1280", "720", "0"}, 240.0,
      [&](pid_t pid) {
        const Window game(display.name(), pid);
        ASSERT_TRUE(game.game.found()) << "the game's window never appeared";
        ASSERT_TRUE(game.waitFor(30, [&] { return game.brightness() > 0.3; })) << "the title never showed";
        openControls(game);
        boundAtNextStart = game.settled();
        game.tap("Escape");
        game.tap("Escape");
        ASSERT_TRUE(game.waitFor(20, [&] { return game.brightness() > 0.3; })) << "the title never came back";
        game.quit();
      },
      VORTRACK_RUNTIME_DIR, environment);
  ASSERT_FALSE(second.timedOut) << second.output;
  EXPECT_EQ(second.exitStatus, 0) << second.output;
  EXPECT_EQ(second.output.find("ignoring"), std::string::npos) << second.output;
  EXPECT_EQ(boundAtNextStart, bound) << "the next start reads W from the file";
  EXPECT_EQ(readFile(file), saved) << "nothing changed, so nothing was written";
  fs::remove_all(root);
}

}  // namespace
