// How a race ends and what its score screen then shows: the end reason in a line of its own, the
// distance, top speed and rescues, the table under its column headings (kept through a resize),
// a race that scored nothing left out of the tables, and the two best-score lines apart; a frame
// time far beyond any real frame pausing the race instead of counting as race time.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/Display.h"
#include "app/RaceGame.h"
#include "app/ScoreScreen.h"
#include "app/TopTen.h"
#include "base/Input.h"
#include "base/TypeTag.h"
#include "physics/Vehicle.h"
#include "support/RaceFixture.h"
#include "support/TextLayout.h"

namespace {

using Game::RaceEnd;
using Game::RaceGame;
using Game::TextLine;
using testsupport::placeVehicle;
using testsupport::touch;

bool hasLine(const std::vector<TextLine>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const TextLine& l) { return l.text == text; });
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class RaceEndGLTest : public RaceTest {};

TEST_F(RaceEndGLTest, EachEndReasonReachesTheScoreScreen) {
  struct Case {
    const char* name;
    RaceEnd ended;
    const char* line;
    std::function<void(RaceGame&)> arrange;
  };
  const Case cases[] = {
      {"fall", RaceEnd::FellOff, "You fell off the track",
       [](RaceGame& r) { placeVehicle(r, glm::vec3(0.0f, -50.0f, 300.0f)); }},
      {"health", RaceEnd::OutOfHealth, "Out of health", [](RaceGame& r) { touch(r, TypeTag::FanBlade, 4); }},
      {"escape", RaceEnd::Escape, "Race ended with Escape",
       [&](RaceGame&) { script().keys = {GLFW_KEY_ESCAPE}; }},
      {"closed", RaceEnd::Closed, "The game was closed", [](RaceGame&) { requestClose(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto race = newRace();
    // Driven a little first: the distance and top speed have something to show.
    script().keys = {GLFW_KEY_UP};
    for (int i = 0; i < 90; ++i) ASSERT_TRUE(race->frame(1.0f / 60.0f));
    script().keys.clear();
    c.arrange(*race);
    ASSERT_FALSE(race->frame(1.0f / 60.0f));
    race->keepResults();
    requestClose(false);
    const Game::RaceResults& results = race->view().results();
    EXPECT_EQ(results.ended, c.ended);
    EXPECT_GT(results.distance, 0);
    EXPECT_GT(results.topSpeedKmh, 0);
    const std::vector<TextLine> lines = race->scoreScreenLines();
    EXPECT_TRUE(hasLine(lines, c.line));
    EXPECT_TRUE(hasLine(lines, "Rescues: 0"));
    EXPECT_TRUE(hasLine(lines, "Distance: " + std::to_string(results.distance) +
                                   " m    Top speed: " + std::to_string(results.topSpeedKmh) + " km/h"));
    // Read from the top, the prompt to go on comes last.
    const auto prompt = std::find_if(lines.begin(), lines.end(),
                                     [](const TextLine& l) { return l.text == "Press ESC to continue..."; });
    ASSERT_NE(prompt, lines.end());
    for (const TextLine& l : lines) EXPECT_GE(l.y, prompt->y) << l.text;
  }
}

// A race that scored nothing leaves both tables as they were; one that scored enters its own.
TEST_F(RaceEndGLTest, AZeroPointRaceLeavesTheTablesUnchanged) {
  const auto play = [&](float z) {
    auto race = newRace();
    placeVehicle(*race, glm::vec3(0.0f, -50.0f, z));
    race->frame(1.0f / 60.0f);
    race->keepResults();
    return race->view().results();
  };
  play(1000.0f);
  const std::string endless = fileText(topTenFile(RaceMode::Endless));
  ASSERT_NE(endless.find("\n7 "), std::string::npos) << endless;
  const std::string daily = fileText(topTenFile(RaceMode::Daily));

  const Game::RaceResults nothing = play(0.0f);
  EXPECT_EQ(nothing.score, 0);
  EXPECT_EQ(nothing.topTen.rank, -1);
  EXPECT_FALSE(nothing.topTen.rows.empty()) << "the table is still shown";
  EXPECT_EQ(nothing.topTen.rows, loadTopTen(RaceMode::Endless));
  EXPECT_EQ(fileText(topTenFile(RaceMode::Endless)), endless);
  EXPECT_EQ(fileText(topTenFile(RaceMode::Daily)), daily);
}

TEST_F(RaceEndGLTest, TheScoreScreensTableSurvivesAResize) {
  int width = 0, height = 0;
  glfwGetWindowSize(window, &width, &height);
  std::vector<TextLine> before, after;
  Game::RacePlan plan;
  plan.eachFrame = [](RaceGame& r) {
    if (r.view().counters().frames == 3) placeVehicle(r, glm::vec3(0.0f, -50.0f, 1000.0f));
    return false;
  };
  plan.eachScoreScreenPoll = [&](RaceGame& r, int poll) {
    ASSERT_NE(r.view().shownScoreLines(), nullptr);
    if (poll == 2) {
      before = *r.view().shownScoreLines();
      glfwSetWindowSize(window, 800, 600);
    }
    // The new size arrives within a few polls.
    int w = 0, h = 0;
    glfwGetFramebufferSize(window, &w, &h);
    if (poll > 2 && after.empty() && w == 800 && framebufferWidth() == 800)
      after = *r.view().shownScoreLines();
    if (!after.empty() || poll > 150) script().keys = {GLFW_KEY_ESCAPE};
  };
  plan.leaveOnPoll = 0;
  plan.mostScoreScreenPolls = 200;
  driver().play(plan);
  glfwSetWindowSize(window, width, height);
  ASSERT_FALSE(after.empty()) << "the window never became 800 x 600";
  EXPECT_EQ(after.size(), before.size());
  EXPECT_TRUE(hasLine(after, "Endless - top ten"));
  EXPECT_TRUE(hasLine(after, "Score"));
  EXPECT_EQ(testsupport::layoutFaults(after, 800, 600), "");
}

// "New best!" and "Could not be saved!" once stood on the same spot: a daily race whose ghost
// cannot be saved showed the two drawn over each other.
TEST_F(RaceEndGLTest, NewBestAndCouldNotBeSavedAreNeverDrawnOverEachOther) {
  Game::RaceResults results;
  results.mode = RaceMode::Daily;
  results.score = 9999999;
  results.newBest = true;
  results.bestNotKept = true;
  results.distance = 1234567;
  results.topSpeedKmh = 12345;
  results.rescues = 99;
  for (int i = 0; i < 10; ++i) results.topTen.rows.push_back({99999 - i, 9999999, 4102444800});
  results.topTen.rank = 3;
  const Game::ScoreScreen screen(results);
  for (const auto& size : {std::make_pair(800, 600), std::make_pair(1280, 720), std::make_pair(1920, 1080),
                           std::make_pair(640, 480)}) {
    SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
    std::vector<TextLine> lines = screen.lines(size.first, size.second);
    ASSERT_TRUE(hasLine(lines, "New best!"));
    ASSERT_TRUE(hasLine(lines, "Could not be saved!"));
    for (const TextLine& l : screen.topTenLines(size.first, size.second)) lines.push_back(l);
    EXPECT_EQ(testsupport::layoutFaults(lines, size.first, size.second), "");
  }
}

// Ctrl-Z, then fg 30 s later: the 30 s frame once counted as race time, and the daily ghost
// recorded a 30 s glide. A frame far beyond any real one pauses the race instead.
TEST_F(RaceEndGLTest, CtrlZCountsAsRaceTimeNoMore) {
  auto race = newRace(RaceMode::Daily);
  script().keys = {GLFW_KEY_UP};
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(race->frame(1.0f / 60.0f));
  const double seconds = race->view().raceSeconds();
  const glm::vec3 at = race->view().vehiclePosition();
  ASSERT_TRUE(race->frame(30.0f));
  EXPECT_TRUE(race->view().paused());
  EXPECT_DOUBLE_EQ(race->view().raceSeconds(), seconds);
  EXPECT_EQ(race->view().vehiclePosition(), at);
  // Resumed, it goes on from there.
  script().keys = {GLFW_KEY_UP, GLFW_KEY_PAUSE};
  ASSERT_TRUE(race->frame(1.0f / 60.0f));
  EXPECT_FALSE(race->view().paused());
  script().keys = {GLFW_KEY_UP};
  ASSERT_TRUE(race->frame(1.0f / 60.0f));
  EXPECT_NEAR(race->view().raceSeconds(), seconds + 1.0 / 60.0, 1e-4);
}

}  // namespace
