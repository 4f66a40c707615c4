// The daily race through the game's own race code on a real context: two races of one day, the
// second riding with the first's ghost where the first ship was at the same race time, played at
// another frame rate; the ghost key; and both races in the day's table on the score screen.
#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/BestScore.h"
#include "app/RaceGame.h"
#include "app/TitleMenu.h"
#include "base/Input.h"
#include "base/ScriptedInput.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "render/FrameControl.h"
#include "render/GhostShip.h"
#include "render/MeshSceneObject.h"
#include "render/RaceRenderer.h"
#include "support/GLContext.h"
#include "support/RaceFixture.h"
#include "world/Mapgenerator.h"

namespace fs = std::filesystem;

namespace {

using Game::RaceGame;
using testsupport::placeVehicle;

class DailyRaceGLTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    if (HasFatalFailure()) return;
    // A day of its own, with no ghost nor table from another test.
    ASSERT_TRUE(parseDayName("2031-05-05", day));
    script().calendar = day * 86400 + 13 * 3600;
    std::error_code ignored;
    fs::remove(ghostFile(day), ignored);
    fs::remove(topTenFile(RaceMode::Daily), ignored);
  }

  int64_t day = 0;
};

TEST_F(DailyRaceGLTest, TheSecondRaceOfTheDayRidesWithTheFirstsGhost) {
  const int64_t bestBefore = bestScore();

  // The first race: Up for two seconds at 60 frames per second; where the ship was at each frame.
  std::map<int, glm::vec3> firstShipAt;  // by race time in 1/300 s
  int64_t firstScore = 0;
  {
    const auto first = newRace(RaceMode::Daily);
    RaceGame& race = *first;
    EXPECT_EQ(race.view().trackSeed(), dailySeed(day));
    EXPECT_FALSE(race.view().hasGhost());
    script().keys = {GLFW_KEY_UP};
    for (int frame = 1; frame <= 120; ++frame) {
      race.frame(1.0f / 60.0f);
      EXPECT_FALSE(race.view().ghostShown());
      firstShipAt[frame * 5] = glm::vec3(race.view().vehicle()->drawable->modelMatrix[3]);
    }
    // A score the second race will not reach.
    placeVehicle(race, glm::vec3(0.0f, 1.0f, 4 * 128.0f + 1.0f));
    firstScore = race.updateScore();
    ASSERT_EQ(firstScore, 4);
    race.keepResults();
    EXPECT_TRUE(race.view().results().newBest) << "the day's first run is its best";
    EXPECT_EQ(race.view().results().topTen.rank, 0);
    ASSERT_TRUE(fs::exists(ghostFile(day)));
  }
  EXPECT_EQ(bestScore(), bestBefore) << "the best score is the endless race's";

  // The second race stands still, at 25 frames per second: the ghost drives off ahead of it.
  const auto secondRace = newRace(RaceMode::Daily);
  RaceGame& race = *secondRace;
  ASSERT_TRUE(race.view().hasGhost());
  EXPECT_EQ(race.view().ghostRun().score, firstScore);
  script().keys.clear();
  for (int frame = 1; frame <= 45; ++frame) {
    SCOPED_TRACE(frame);
    race.frame(1.0f / 25.0f);
    ASSERT_TRUE(race.view().ghostShown());
    const FrameDescription described = race.describeFrame();
    EXPECT_NE(std::find(described.objects.begin(), described.objects.end(), race.view().ghostShip()),
              described.objects.end());
    // Every fifth frame of 1/25 s falls on a frame of the first race (0.2 s = 12 frames of 1/60 s).
    if (frame % 5 == 0) {
      const glm::vec3 ghostAt(race.view().ghostShip()->modelMatrix[3]);
      const glm::vec3 firstAt = firstShipAt.at(frame * 12);
      EXPECT_LT(glm::distance(ghostAt, firstAt), 0.05f)
          << "ghost at " << ghostAt.z << ", first ship at " << firstAt.z;
    }
  }
  EXPECT_GT(race.view().ghostShip()->modelMatrix[3].z, race.view().vehiclePosition().z + 3.0f)
      << "the ghost drove ahead";

  // V hides the ghost and shows it again; nothing else changes.
  script().keys = {GLFW_KEY_V};
  race.toggleKeys();
  race.frame(1.0f / 25.0f);
  EXPECT_FALSE(race.view().ghostShown());
  const FrameDescription hidden = race.describeFrame();
  EXPECT_EQ(std::find(hidden.objects.begin(), hidden.objects.end(), race.view().ghostShip()),
            hidden.objects.end());
  script().keys.clear();
  race.toggleKeys();
  script().keys = {GLFW_KEY_V};
  race.toggleKeys();
  script().keys.clear();
  race.frame(1.0f / 25.0f);
  EXPECT_TRUE(race.view().ghostShown());

  // Past the end of its run the ghost is gone.
  for (int frame = 0; frame < 30; ++frame) race.frame(1.0f / 25.0f);
  EXPECT_FALSE(race.view().ghostShown());

  placeVehicle(race, glm::vec3(0.0f, 1.0f, 128.0f + 1.0f));
  ASSERT_EQ(race.updateScore(), 1);
  race.keepResults();
  EXPECT_FALSE(race.view().results().newBest);
  ASSERT_EQ(race.view().results().topTen.rows.size(), 2u);
  EXPECT_EQ(race.view().results().topTen.rank, 1);
  GhostRun kept;
  ASSERT_TRUE(loadGhost(day, dailySeed(day), kept));
  EXPECT_EQ(kept.score, firstScore) << "a slower run leaves the day's ghost alone";

  // The score screen: the day's best, and the table with both races, this one marked.
  std::vector<Game::TextLine> lines = race.scoreScreenLines();
  for (const Game::TextLine& line : race.topTenLines()) lines.push_back(line);
  auto shows = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const Game::TextLine& l) { return l.text == text; });
  };
  EXPECT_TRUE(shows("Best today: 4"));
  EXPECT_TRUE(shows("Daily - top ten"));
  EXPECT_TRUE(shows("1.") && shows("2.") && !shows("3."));
  const auto marker =
      std::find_if(lines.begin(), lines.end(), [](const Game::TextLine& l) { return l.text == ">"; });
  ASSERT_NE(marker, lines.end());
  const auto second =
      std::find_if(lines.begin(), lines.end(), [](const Game::TextLine& l) { return l.text == "2."; });
  EXPECT_EQ(marker->y, second->y);
  EXPECT_FALSE(shows("New best!"));
}

// The nearest depth in the shadow map (1 where nothing was drawn into it).
float nearestShadowDepth(const RaceRenderer& renderer) {
  std::vector<float> depths(static_cast<size_t>(kShadowMapSize) * kShadowMapSize);
  glActiveTexture(GL_TEXTURE0 + renderer.shadowMapUnit());
  glBindTexture(GL_TEXTURE_2D, renderer.shadowMapTexture());
  glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
  return *std::min_element(depths.begin(), depths.end());
}

// The ghost is drawn in the lit passes, see-through, and never into the shadow map, where an
// opaque copy of the ship in the same place is.
TEST_F(DailyRaceGLTest, TheGhostCastsNoShadow) {
  RaceRenderer* renderer = raceRenderer();
  ASSERT_NE(renderer, nullptr);
  ASSERT_TRUE(renderer->hasShadowMap());
  const auto endless = newRace();
  RaceGame& race = *endless;
  race.frame(1.0f / 60.0f);
  // The shadow map covers the ground about 100 ahead of the camera.
  const glm::mat4& view = race.view().camera()->worldMatrix;
  const glm::vec3 eye(view * glm::vec4(0, 0, 0, 1));
  const glm::vec3 ahead = glm::normalize(glm::vec3(view * glm::vec4(0, 0, -1, 1)) - eye);
  glm::mat4 place = race.view().vehicle()->drawable->modelMatrix;
  place[3] = glm::vec4(eye + 100.0f * ahead, 1.0f);

  tavo::Scene::ColoredMeshSceneObject ship("Geometry/ship4.obj", place, "Shader/vbo_vao.vert",
                                           "Shader/colorShader.frag", 0.5f, 0.5f, 0.5f, 1.0f);
  GhostShip ghost;
  EXPECT_TRUE(ghost.drawable->isTranslucent());
  ghost.modelMatrix = place;

  FrameDescription frame = race.describeFrame();
  frame.sky = nullptr;
  frame.objects = {&ship};
  renderer->render(frame);
  EXPECT_LT(nearestShadowDepth(*renderer), 1.0f) << "the opaque ship casts a shadow there";

  frame.objects = {&ghost};
  renderer->render(frame);
  EXPECT_EQ(nearestShadowDepth(*renderer), 1.0f);
  EXPECT_EQ(renderer->drawnObjects(), 1) << "the screen pass drew it";
}

}  // namespace
