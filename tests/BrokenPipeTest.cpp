// Standard output a pipe whose reader has gone (`vortrack | less`, then quit less): the lines the
// game prints then fail, and the game goes on, through a save and through F12.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "RenderFixtures.h"
#include "app/BestScore.h"
#include "base/CloseSignals.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using renderfixtures::TempDir;

// Makes standard output a pipe with no reader.
void printIntoABrokenPipe() {
  int ends[2];
  if (pipe(ends) != 0) _exit(10);
  close(ends[0]);
  dup2(ends[1], STDOUT_FILENO);
  close(ends[1]);
}

std::string contents(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The best score's save prints "Moved ... aside" between moving a foreign file away and putting
// the new one in place: the line that used to end the game there lost the best score.
TEST(BrokenPipe, SigpipeNeverEndsTheGameInTheMiddleOfASave) {
  TempDir data;
  fs::create_directories(data.file("vortrack"));
  std::ofstream(data.file("vortrack/best-score")) << "not a score\n";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    installCloseSignalHandlers();
    printIntoABrokenPipe();
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    setBestScore(0);
    std::cout << "a line nobody reads" << std::endl;
    _exit(recordScore(500) == ScoreRecord::Saved ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by " << strsignal(WTERMSIG(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(contents(data.file("vortrack/best-score")), formatBestScore(500));
  EXPECT_EQ(contents(data.file("vortrack/best-score.unrecognised")), "not a score\n");
}

// The real game: its first line at start, and F12's "Screenshot saved as", go nowhere; the game
// runs on, saves the picture and ends by the close signal only.
TEST(BrokenPipe, SigpipeNeverEndsTheGameOnF12) {
  testsupport::PrivateDisplay display;
  ASSERT_TRUE(display.ok());
  TempDir home;
  const std::string pictures = home.file("pictures");
  const pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    printIntoABrokenPipe();
    if (chdir(VORTRACK_RUNTIME_DIR) != 0) _exit(11);
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
    setenv("XDG_DATA_HOME", home.file("data").c_str(), 1);
    const std::string binary = testsupport::gameBinary();
    execl(binary.c_str(), binary.c_str(), "640", "480", "0", static_cast<char*>(nullptr));
    _exit(12);
  }
  const std::string window = testsupport::findGameWindow(display.name(), game);
  EXPECT_FALSE(window.empty()) << "the game ended before its window showed";
  bool saved = false;
  if (!window.empty()) {
    const std::string key = "DISPLAY=" + display.name() + " xdotool key";
    for (int i = 0; i < 60 * testsupport::kTimeScale && !saved; ++i) {
      if (i % 10 == 0) {
        testsupport::shellOutput(key + "down --window " + window + " F12 2>/dev/null");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        testsupport::shellOutput(key + "up --window " + window + " F12 2>/dev/null");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      std::error_code missing;
      for (const auto& entry : fs::directory_iterator(pictures + "/vortrack", missing))
        saved = saved || entry.path().extension() == ".png";
    }
  }
  EXPECT_TRUE(saved) << "F12 saved no picture";
  kill(game, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(game, &status, 0), game);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM) << strsignal(WTERMSIG(status));
}

}  // namespace
