// What the race shows a player beside the numbers: the first race's hint (where it stands, how it
// goes), a hit's flash and a pick-up's text, and the chase camera with a level horizon.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/RaceGame.h"
#include "app/RaceOverlay.h"
#include "app/Settings.h"
#include "base/TypeTag.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "support/RaceFixture.h"
#include "support/TextLayout.h"

namespace {

using Game::OverlayState;
using Game::RaceGame;
using Game::TextLine;
using testsupport::layoutFaults;
using testsupport::touch;

constexpr float kFrame = 1.0f / 60.0f;

bool hasLine(const std::vector<TextLine>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const TextLine& l) { return l.text == text; });
}

class RaceFeedbackGLTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    saved_ = settings;
  }
  void TearDown() override {
    settings = saved_;
    RaceTest::TearDown();
  }
  Settings saved_;
};

// Everything that can show together with the hint, at its largest, at three sizes.
TEST_F(RaceFeedbackGLTest, TheHintOverlapsNothing) {
  OverlayState state;
  state.score = 123456789;
  state.boost = 100.0f;
  state.health = 100.0f;
  state.speedKmh = 12345.0f;
  state.frameRateShown = true;
  state.shownFrameRate = 1000;
  state.hitFlash = 1.0f;
  state.pickUpText = "+health";
  state.pickUpFade = 1.0f;
  state.hintFade = 1.0f;
  for (const auto& size : {std::make_pair(800, 600), std::make_pair(1280, 720), std::make_pair(1920, 1080)}) {
    SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
    const std::vector<TextLine> lines = Game::overlayLines(state, size.first, size.second);
    ASSERT_TRUE(hasLine(lines, Game::firstRaceHint()[0]));
    EXPECT_EQ(layoutFaults(lines, size.first, size.second), "");
  }
}

TEST_F(RaceFeedbackGLTest, OnlyTheFirstRaceOfARunShowsTheHintUntilItsTimeOrANonDrivingKey) {
  settings.firstRaceHint = true;
  Game::forgetRacesStarted();
  auto race = newRace();
  EXPECT_EQ(race->view().overlay().hintFade, 1.0f);
  // Driving keys leave it; F1 ends it, and it fades out.
  script().keys = {GLFW_KEY_UP, GLFW_KEY_LEFT, GLFW_KEY_SPACE};
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(race->frame(kFrame));
  EXPECT_EQ(race->view().overlay().hintFade, 1.0f);
  script().keys = {GLFW_KEY_F1};
  ASSERT_TRUE(race->frame(kFrame));
  script().keys.clear();
  ASSERT_TRUE(race->frame(kFrame));
  const float fading = race->view().overlay().hintFade;
  EXPECT_GT(fading, 0.0f);
  EXPECT_LT(fading, 1.0f);
  for (int i = 0; i < 120; ++i) ASSERT_TRUE(race->frame(kFrame));
  EXPECT_EQ(race->view().overlay().hintFade, 0.0f);

  // The next race has none; nor has a first race with the setting off.
  race.reset();
  race = newRace();
  EXPECT_EQ(race->view().overlay().hintFade, 0.0f);
  settings.firstRaceHint = false;
  Game::forgetRacesStarted();
  race.reset();
  race = newRace();
  EXPECT_EQ(race->view().overlay().hintFade, 0.0f);

  // Left alone, it goes after its seconds.
  settings.firstRaceHint = true;
  Game::forgetRacesStarted();
  race.reset();
  race = newRace();
  for (int i = 0; i < static_cast<int>(Game::kHintSeconds / kFrame) + 2; ++i)
    ASSERT_TRUE(race->frame(kFrame));
  EXPECT_EQ(race->view().overlay().hintFade, 0.0f);
}

TEST_F(RaceFeedbackGLTest, AHitFlashesAndTintsHealthAndAPickUpShowsItsText) {
  struct Case {
    int tag;
    bool flash;
    const char* text;
  };
  const Case cases[] = {{TypeTag::FanBlade, true, ""},
                        {TypeTag::Ape, true, ""},
                        {TypeTag::HealthCube, false, "+health"},
                        {TypeTag::BoostCube, false, "+boost"},
                        {TypeTag::SideWall, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    auto race = newRace();
    touch(*race, TypeTag::FanBlade);  // room for the health cube
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(race->frame(kFrame));
    touch(*race, c.tag);
    const OverlayState state = race->view().overlay();
    EXPECT_EQ(state.hitFlash > 0.0f, c.flash);
    EXPECT_EQ(state.pickUpFade > 0.0f ? state.pickUpText : std::string(), c.text);
    const std::vector<TextLine> lines = Game::overlayLines(state, 1280, 720);
    const auto health = std::find_if(lines.begin(), lines.end(),
                                     [](const TextLine& l) { return l.text.rfind("Health: ", 0) == 0; });
    ASSERT_NE(health, lines.end());
    EXPECT_EQ(health->colour.r > 0.5f, c.flash) << "the Health line is tinted red";
    EXPECT_EQ(hasLine(lines, c.text), *c.text != '\0');
    // The flash's edges: rectangles reaching the picture's left and right edges over its height.
    const std::vector<Game::FlatRect> rects = Game::overlayRects(state, 1280, 720);
    const bool edges = std::any_of(rects.begin(), rects.end(), [](const Game::FlatRect& r) {
      return r.left == 0.0f && r.bottom == 0.0f && r.top == 720.0f && r.right < 200.0f && r.colour.r > 0.5f;
    });
    EXPECT_EQ(edges, c.flash);
    // Gone after its time.
    for (int i = 0; i < 70; ++i) ASSERT_TRUE(race->frame(kFrame));
    EXPECT_EQ(race->view().overlay().hitFlash, 0.0f);
    EXPECT_EQ(race->view().overlay().pickUpFade, 0.0f);
  }
}

// Riding up a wall (here: the chassis on its side), the chase camera rolls with the ship; with
// the level horizon it stands upright.
TEST_F(RaceFeedbackGLTest, TheLevelHorizonKeepsTheChaseCameraUprightOnAWall) {
  for (bool level : {false, true}) {
    SCOPED_TRACE(level ? "level" : "follow");
    settings.levelHorizon = level;
    auto race = newRace();
    Vehicle* ship = race->view().vehicle();
    ship->putAt(glm::vec3(0.0f, 5.0f, 100.0f), glm::vec3(0, 0, 1));
    btTransform t = ship->getChassisBody()->getWorldTransform();
    t.setRotation(btQuaternion(btVector3(0, 0, 1), 1.5707963f));
    ship->motionState->setWorldTransform(t);
    ship->update(0.0f);
    const glm::vec3 up = glm::normalize(glm::vec3(race->view().camera()->worldMatrix[1]));
    if (level)
      EXPECT_GT(std::fabs(up.y), 0.99f);
    else
      EXPECT_LT(std::fabs(up.y), 0.2f);
  }
}

}  // namespace
