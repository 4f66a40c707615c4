// Whole races on a real context with the generated content: a pad alone plays from the title
// through a race and its score screen back to the title; races that end higher or lower keep or
// leave the best score that the score screen shows and the next run reads (or say that it could
// not be kept); the race's render toggles stay out of the score screen.
#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/BestScore.h"
#include "app/Display.h"
#include "app/RaceGame.h"
#include "app/TitleMenu.h"
#include "app/TopTen.h"
#include "base/Input.h"
#include "base/ScriptedInput.h"
#include "base/TypeTag.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "render/RenderSettings.h"
#include "support/GLContext.h"
#include "support/RaceFixture.h"
#include "support/ScratchFolder.h"

namespace {

using Game::RaceGame;
using Game::TextLine;
using testsupport::placeVehicle;
using testsupport::touch;

// The texts of the lines; the distance and top speed line, which depends on the driving, as
// "Distance".
std::vector<std::string> textsOf(const std::vector<TextLine>& lines) {
  std::vector<std::string> texts;
  for (const TextLine& line : lines)
    texts.push_back(line.text.rfind("Distance: ", 0) == 0 ? "Distance" : line.text);
  return texts;
}

class PadAndBestScoreGLTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    if (HasFatalFailure()) return;
    loadBestScore();  // the test's own empty data folder: no best yet
  }
};

TEST_F(PadAndBestScoreGLTest, APadAloneStartsARaceDrivesBoostsEndsItAndReturnsToTheTitle) {
  GamepadState pad;
  auto hold = [&](int button, bool down) {
    pad.buttons[button] = down;
    script().pads = {pad};
  };

  // What the race saw, frame by frame.
  float startZ = 0.0f, driven = 0.0f, steeringWhileLeft = 0.0f, boostBefore = 0.0f, boostAfter = 0.0f;
  bool boosted = false;
  long raceFrames = 0;
  std::vector<TextLine> scoreLines;

  Game::RacePlan plan;
  // Start on the title, held through the animation into the race.
  plan.start = [&](ScriptedInput&) { hold(GLFW_GAMEPAD_BUTTON_START, true); };
  plan.mostTitleFrames = 400;
  plan.atStart = [&](RaceGame& r) { startZ = r.view().vehiclePosition().z; };
  plan.eachFrame = [&](RaceGame& r) {
    raceFrames = r.view().counters().frames;
    switch (raceFrames) {
      case 1:  // the title's Start is still held: it neither ends the race nor boosts
        EXPECT_TRUE(r.view().running());
        EXPECT_FALSE(r.view().vehicle()->boostActive);
        hold(GLFW_GAMEPAD_BUTTON_START, false);
        pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] = 1.0f;
        script().pads = {pad};
        break;
      case 40:
        pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = -1.0f;
        script().pads = {pad};
        break;
      case 60:
        steeringWhileLeft = r.view().vehicle()->steering;
        pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.05f;  // back to rest, within the dead zone
        touch(r, TypeTag::BoostCube, 5);
        boostBefore = r.view().boost();
        hold(GLFW_GAMEPAD_BUTTON_X, true);
        break;
      case 80:
        boosted = r.view().vehicle()->boostActive;
        boostAfter = r.view().boost();
        hold(GLFW_GAMEPAD_BUTTON_X, false);
        break;
      case 90:
        driven = r.view().vehiclePosition().z - startZ;
        hold(GLFW_GAMEPAD_BUTTON_START, true);
        break;
    }
    return false;
  };
  plan.mostFrames = 400;
  // The Start that ended the race stays held into the score screen, is let go and pressed anew.
  plan.eachScoreScreenPoll = [&](RaceGame& r, int poll) {
    if (poll == 1) scoreLines = r.scoreScreenLines();
    if (poll == 10) hold(GLFW_GAMEPAD_BUTTON_START, false);
    if (poll == 12) hold(GLFW_GAMEPAD_BUTTON_START, true);
  };
  plan.leaveOnPoll = 0;
  const Game::RaceOutcome outcome = driver().play(plan);
  ASSERT_TRUE(outcome.started) << "Start on the pad never started a race";

  EXPECT_EQ(raceFrames, 91) << "the frame after Start went down ends the race";
  EXPECT_GT(driven, 5.0f) << "the right trigger drove the ship forward";
  EXPECT_GT(steeringWhileLeft, 0.0f) << "the stick steered left";
  EXPECT_TRUE(boosted) << "X boosted";
  EXPECT_LT(boostAfter, boostBefore);
  EXPECT_EQ(outcome.scoreScreenPolls, 12) << "only a new Start leaves the score screen";
  ASSERT_GE(scoreLines.size(), 3u);
  EXPECT_EQ(scoreLines[2].text.rfind("Best: ", 0), 0u) << scoreLines[2].text;
  EXPECT_FALSE(menuState().started);
  EXPECT_EQ(activeCamera, menuCamera);
  EXPECT_EQ(shownScreen(), GameScreen::Title);

  // Back on the title with Start still held from the score screen: no new race starts.
  ASSERT_TRUE(runMainLoopFrame());
  EXPECT_FALSE(menuState().started);
  // Back quits from the title.
  hold(GLFW_GAMEPAD_BUTTON_START, false);
  hold(GLFW_GAMEPAD_BUTTON_BACK, true);
  EXPECT_FALSE(runMainLoopFrame());
}

// Plays one race from the title to its score screen: `arrange` runs after every race frame (it
// ends the race), then the score screen is left with a fresh Escape on its third frame;
// `eachScoreScreenPoll` runs at the start of each of its frames. Returns the score screen's lines.
std::vector<TextLine> playRace(Game::RaceDriver& driver, const std::function<void(RaceGame&)>& arrange,
                               bool* newBest = nullptr,
                               const std::function<void()>& eachScoreScreenPoll = nullptr) {
  std::vector<TextLine> lines;
  Game::RacePlan plan;
  plan.eachFrame = [&](RaceGame& r) {
    arrange(r);
    return false;
  };
  plan.mostFrames = 200;
  plan.eachScoreScreenPoll = [&](RaceGame& r, int poll) {
    if (eachScoreScreenPoll) eachScoreScreenPoll();
    if (poll == 1) lines = r.scoreScreenLines();
  };
  plan.leaveOnPoll = 3;
  plan.mostScoreScreenPolls = 100;
  const Game::RaceOutcome outcome = driver.play(plan);
  if (newBest != nullptr) *newBest = outcome.results.newBest;
  return lines;
}

TEST_F(PadAndBestScoreGLTest, ARaceEndingHigherKeepsItsScoreTheScoreScreenShowsItAndTheNextRunKnowsIt) {
  ASSERT_TRUE(saveBestScore(5));
  loadBestScore();
  ASSERT_EQ(bestScore(), 5);

  // Off the track at z = 1000: the last frame counts 7 units, then the fall ends the race.
  const auto fallAt = [](float z) {
    return [z](RaceGame& r) {
      if (r.view().counters().frames == 3) placeVehicle(r, glm::vec3(0.0f, -50.0f, z));
    };
  };
  bool newBest = false;
  std::vector<TextLine> lines = playRace(driver(), fallAt(1000.0f), &newBest);
  EXPECT_TRUE(newBest);
  EXPECT_EQ(textsOf(lines),
            (std::vector<std::string>{"You fell off the track", "Your Score: 7", "Best: 7", "New best!",
                                      "Distance", "Rescues: 0", "Press ESC to continue..."}));
  // The race's own lines stay where they were; the best score sits between them, on screen.
  ASSERT_EQ(lines.size(), 7u);
  // Laid out for 1080 pixels and scaled to the picture.
  const float scale = Game::overlayScale(framebufferWidth(), framebufferHeight());
  EXPECT_FLOAT_EQ(lines[1].y, framebufferHeight() - 200.0f * scale);
  EXPECT_FLOAT_EQ(lines[6].y, framebufferHeight() - 400.0f * scale);
  EXPECT_LT(lines[2].y, lines[1].y);
  EXPECT_GT(lines[2].y, lines[6].y);
  EXPECT_EQ(lines[3].y, lines[2].y);
  EXPECT_GT(lines[3].x, lines[2].x + 100.0f * scale) << "New best! follows the best score on its line";
  EXPECT_LT(lines[3].x, static_cast<float>(windowWidth));

  // A lower race (Escape at once, score 0) leaves it.
  lines = playRace(
      driver(), [&](RaceGame&) { script().keys = {GLFW_KEY_ESCAPE}; }, &newBest);
  EXPECT_FALSE(newBest);
  EXPECT_EQ(textsOf(lines), (std::vector<std::string>{"Race ended with Escape", "Your Score: 0", "Best: 7",
                                                      "Distance", "Rescues: 0", "Press ESC to continue..."}));

  // A higher race ended by closing the window skips the score screen but still keeps its score.
  {
    const auto race = newRace(RaceMode::Endless, false);
    race->setOnFrameEnd([](RaceGame& r) {
      if (r.view().counters().frames == 3) {
        placeVehicle(r, glm::vec3(0.0f, 1.5f, 1300.0f));
        glfwSetWindowShouldClose(window, 1);
      }
    });
    race->run();
    glfwSetWindowShouldClose(window, 0);
    EXPECT_EQ(race->view().counters().frames, 4);
    EXPECT_EQ(race->view().score(), 10);
    EXPECT_TRUE(race->view().results().newBest);
  }

  // The next run, and the one after it, read the same best.
  for (int run = 0; run < 2; ++run) {
    setBestScore(0);
    loadBestScore();
    EXPECT_EQ(bestScore(), 10);
  }
}

// A race that beats the best score when the score cannot be kept: the score screen says so
// instead of claiming a new best.
TEST_F(PadAndBestScoreGLTest, AHigherScoreThatCannotBeKeptIsNotCalledANewBest) {
  auto folder = std::make_unique<testsupport::ScratchFolder>("XDG_DATA_HOME", "data");
  const std::string scratch = folder->file("data");
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"the data folder is a file", [&] { std::ofstream(scratch) << "x"; }},
      {"the best score cannot be read",
       [&] {
         std::filesystem::create_directories(scratch + "/vortrack");
         ASSERT_EQ(mkfifo((scratch + "/vortrack/best-score").c_str(), 0600), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(scratch);
    c.make();
    loadBestScore();
    bool newBest = true;
    const std::vector<TextLine> lines = playRace(
        driver(),
        [](RaceGame& r) {
          if (r.view().counters().frames == 3) placeVehicle(r, glm::vec3(0.0f, -50.0f, 1000.0f));
        },
        &newBest);
    EXPECT_FALSE(newBest);
    EXPECT_EQ(textsOf(lines), (std::vector<std::string>{"You fell off the track", "Your Score: 7", "Best: 7",
                                                        "Could not be saved!", "Distance", "Rescues: 0",
                                                        "Press ESC to continue..."}));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_LT(lines[3].y, lines[2].y) << "beneath the best score";
    EXPECT_LT(lines[3].x, static_cast<float>(windowWidth));
  }
  folder.reset();
  loadBestScore();
}

// Plays a race in which `toggles` are pressed on its second frame and Escape on its fifth, and
// returns the score screen's picture as its third frame left it (the back buffer keeps what the
// last frame drew).
std::vector<unsigned char> scoreScreenAfter(Game::RaceDriver& driver, const std::set<int>& toggles) {
  ScriptedInput& script = driver.input();
  std::vector<unsigned char> pixels(static_cast<size_t>(windowWidth * windowHeight * 3));
  // The same table beside the score each time: this race alone, ended at the same moment.
  std::remove(topTenFile(RaceMode::Endless).c_str());
  script.calendar = 1797552000;
  // The same track each time, for the race's last picture behind the score screen.
  std::srand(20261218);
  int polls = 0;
  playRace(
      driver,
      [&](RaceGame& r) {
        const int64_t frames = r.view().counters().frames;
        if (frames == 2) script.keys = toggles;
        if (frames == 3) script.keys.clear();
        if (frames == 5) script.keys = {GLFW_KEY_ESCAPE};
      },
      nullptr,
      [&] {
        if (++polls != 2) return;
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
      });
  EXPECT_EQ(polls, 3) << "the score screen did not run as scripted";
  return pixels;
}

int litPixels(const std::vector<unsigned char>& pixels) {
  int lit = 0;
  for (size_t i = 0; i + 2 < pixels.size(); i += 3) lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 150;
  return lit;
}

// The wireframe (F3) and transparency (F9) keys change how a race's 3D scene is drawn, and
// nothing else: still on when the race ends, they leave the score screen and the menu as a race
// without them does.
TEST_F(PadAndBestScoreGLTest, WireframeAndTransparencyOffAtRaceEndLeaveTheScoreScreenAndMenuAsUsual) {
  const std::vector<unsigned char> usual = scoreScreenAfter(driver(), {});
  ASSERT_GT(litPixels(usual), 1000) << "the score screen's text did not read back";

  const std::vector<unsigned char> toggled = scoreScreenAfter(driver(), {GLFW_KEY_F3, GLFW_KEY_F9});
  EXPECT_FALSE(RenderSettings::transparencyEnabled) << "F9 was seen";
  RenderSettings::transparencyEnabled = true;
  int differing = 0;
  for (size_t i = 0; i < usual.size(); ++i) differing += usual[i] != toggled[i];
  EXPECT_EQ(differing, 0) << "lit " << litPixels(toggled) << " instead of " << litPixels(usual);

  // The menu after it draws filled and blended, and the next race starts filled: its first F3
  // is the one that shows lines.
  GLint polygonMode[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  EXPECT_EQ(polygonMode[0], GL_FILL);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  const auto next = newRace(RaceMode::Endless, false);
  EXPECT_FALSE(next->view().wireframe());
}

}  // namespace
