// Races on a real context with the generated content: the score and boost rules, the collision
// rules, the overlay lines and toggle keys, track streaming, the end conditions, and many races
// from one menu without growth. Keys and time come from a script through the input seam.
#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <set>

#include "app/Application.h"
#include "app/Display.h"
#include "app/RaceGame.h"
#include "app/RaceOverlay.h"
#include "app/Settings.h"
#include "app/TitleMenu.h"
#include "base/Input.h"
#include "base/Sound.h"
#include "base/TypeTag.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsWorld.h"
#include "physics/Vehicle.h"
#include "render/BoostParticle.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshSceneObject.h"
#include "render/RaceRenderer.h"
#include "render/RenderSettings.h"
#include "scene/SceneNode.h"
#include "support/GLContext.h"
#include "support/RaceFixture.h"

namespace {

using Game::RaceGame;
using testsupport::placeVehicle;
using testsupport::touch;

class RaceGameGLTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    if (HasFatalFailure()) return;
    race = newRace();
  }
  void TearDown() override {
    race.reset();
    RaceTest::TearDown();
  }

  std::unique_ptr<RaceGame> race;
};

// The rules' own table of steps is in RaceRulesTest; here the race feeds them the vehicle.
TEST_F(RaceGameGLTest, ScoreFollowsTheVehiclesProgress) {
  placeVehicle(*race, glm::vec3(-50.0f, 1.0f, 1000.7f));
  EXPECT_EQ(race->updateScore(), 7);
  EXPECT_EQ(race->view().score(), 7);
  EXPECT_FLOAT_EQ(race->view().boost(), 2.0f) << "more than two units gained pay boost";
  placeVehicle(*race, glm::vec3(0.0f, 1.0f, -10.0f));
  EXPECT_EQ(race->updateScore(), 7) << "going back never lowers the score";
}

TEST_F(RaceGameGLTest, CollisionRulesByTheSecondObjectsTag) {
  struct Case {
    int tag;
    int reports;
    float health;
    float boost;
    bool removed;
  };
  // In this order from a new race's 100 health and no boost.
  const Case cases[] = {
      {TypeTag::FanBlade, 1, 75.0f, 0.0f, true},    {TypeTag::HealthCube, 1, 85.0f, 0.0f, true},
      {TypeTag::Ape, 2, 83.0f, 0.0f, false},  // stays, costs 1 per report
      {TypeTag::BoostCube, 1, 83.0f, 10.0f, true},  {TypeTag::SideWall, 1, 83.0f, 10.0f, false},
      {TypeTag::HealthCube, 3, 100.0f, 10.0f, true}};  // capped at 100
  for (const Case& c : cases) {
    ManagedPhysicsObject prop(glm::vec3(0.0f, -100.0f, 0.0f), nullptr, Ghost, nullptr);
    prop.setTypeTag(c.tag);
    // The same contact reported with the vehicle second changes nothing.
    race->onCollision(&prop, race->view().vehicle(), 0.0f);
    EXPECT_NE(prop.getCollisionObject()->getBroadphaseHandle(), nullptr) << "tag " << c.tag;
    for (int i = 0; i < c.reports; ++i) race->onCollision(race->view().vehicle(), &prop, 0.0f);
    EXPECT_FLOAT_EQ(race->view().health(), c.health) << "tag " << c.tag;
    EXPECT_FLOAT_EQ(race->view().boost(), c.boost) << "tag " << c.tag;
    const bool inWorld = prop.getCollisionObject()->getBroadphaseHandle() != nullptr;
    EXPECT_EQ(!inWorld, c.removed) << "tag " << c.tag;
  }
}

TEST_F(RaceGameGLTest, OverlayLinesShowTruncatedValuesAndTheHelpBlock) {
  // The layout's own size; others scale it.
  Game::OverlayState state;
  state.score = 12;
  state.boost = 99.9f;
  state.health = -15.5f;
  auto lines = Game::overlayLines(state, 1920, 1080);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "Score: 12");
  EXPECT_EQ(lines[0].y, 1080.0f - 75.0f);
  EXPECT_EQ(lines[1].text, "Boost:  99");
  EXPECT_EQ(lines[1].y, 75.0f);
  EXPECT_EQ(lines[2].text, "Health: -15");
  EXPECT_EQ(lines[2].y, 25.0f);
  EXPECT_EQ(lines[3].text, "Speed: 0 km/h");
  EXPECT_EQ(lines[3].y, 25.0f);

  // The race's own lines, with help and the frame rate switched on by their keys.
  const int width = framebufferWidth(), height = framebufferHeight();
  const bool frameTimeShown = settings.frameTimeShown;
  setFramebufferSize(1920, 1080);
  script().keys = {GLFW_KEY_F1};
  if (!race->view().frameRateShown()) script().keys.insert(GLFW_KEY_F2);
  race->toggleKeys();
  script().keys.clear();
  lines = race->overlayLines(1.0f / 60.0f);
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0].text, "Score: 0");
  EXPECT_EQ(lines[8].text, "Press 'F8' for Viewfrustum-Culling (Active: 1)");
  EXPECT_EQ(lines[12].x, 250.0f);
  EXPECT_EQ(lines[12].text.rfind("Drawed Objects: ", 0), 0u);
  EXPECT_EQ(lines[13].text, "Frames/Sec: ...") << "the first rate shows once 0.75 s have passed";
  EXPECT_EQ(lines[13].x, 1920.0f - 400.0f);
  EXPECT_EQ(lines[5].text, "Press 'F4' Change Texture Sampling (Actual: LINEAR)");

  RenderSettings::cullingEnabled = false;
  lines = race->overlayLines(1.0f / 60.0f);
  EXPECT_EQ(lines[8].text, "Press 'F8' for Viewfrustum-Culling (Active: 0)");
  RenderSettings::cullingEnabled = true;
  setFramebufferSize(width, height);
  settings.frameTimeShown = frameTimeShown;
}

TEST_F(RaceGameGLTest, ToggleKeysFlipOncePerPressAndCycleTheFilters) {
  script().keys = {GLFW_KEY_F1};
  race->toggleKeys();
  race->toggleKeys();
  EXPECT_TRUE(race->view().helpShown()) << "a held key flips its switch once";
  script().keys.clear();
  race->toggleKeys();
  script().keys = {GLFW_KEY_F1};
  race->toggleKeys();
  EXPECT_FALSE(race->view().helpShown()) << "released and pressed again flips it back";

  const GLint magnification = RenderSettings::textureFilter;
  const GLint minification = RenderSettings::mipmapFilter;
  std::vector<GLint> seen;
  for (int i = 0; i < 6; ++i) {
    script().keys = {GLFW_KEY_F4, GLFW_KEY_F5};
    race->toggleKeys();
    script().keys.clear();
    race->toggleKeys();
    seen.push_back(RenderSettings::mipmapFilter);
    if (i == 1) {
      EXPECT_EQ(RenderSettings::textureFilter, magnification) << "F4 twice returns to the start";
    }
  }
  EXPECT_EQ(RenderSettings::mipmapFilter, minification) << "F5 six times returns to the start";
  EXPECT_EQ(std::set<GLint>(seen.begin(), seen.end()).size(), 6u);
  RenderSettings::textureFilter = magnification;
  RenderSettings::mipmapFilter = minification;

  script().keys = {GLFW_KEY_P};
  race->toggleKeys();
  EXPECT_TRUE(race->view().trackFrozen());
}

TEST_F(RaceGameGLTest, MusicKeyLeavesAnEndedMusicSlotAlone) {
  if (!SoundSystem::soundEnabled) GTEST_SKIP() << "no sound device";
  // A short effect plays and ends; a jingle that ended leaves the music slot empty.
  SoundSystem::playMusic(MenuJingle, false);
  SoundSystem::Channel* music = SoundSystem::musicChannel();
  SoundSystem::setPaused(music, true);
  SoundSystem::playEffect(HitEffect);
  script().keys = {GLFW_KEY_F7};
  race->toggleKeys();
  EXPECT_FALSE(SoundSystem::isPaused(music)) << "a paused music channel resumes";
  EXPECT_TRUE(SoundSystem::isPlaying(music));

  SoundSystem::release();
  SoundSystem::init();  // every channel has ended now; the slots hold stale handles
  SoundSystem::playEffect(HitEffect);
  SoundSystem::Channel* effect = SoundSystem::effectsChannel();
  script().keys.clear();
  race->toggleKeys();
  script().keys = {GLFW_KEY_F7};
  race->toggleKeys();
  EXPECT_FALSE(SoundSystem::isPaused(effect)) << "an ended music slot never pauses a live effect";
}

TEST_F(RaceGameGLTest, FirstPiecesStreamAndTheFrozenTrackKeepsThem) {
  ASSERT_EQ(race->view().pieces().size(), 3u);
  EXPECT_EQ(race->view().counters().piecesGenerated, 3);
  const std::deque<SceneNode*> before = race->view().pieces();
  placeVehicle(*race, glm::vec3(0.0f, 1.0f, 1200.0f));
  auto pressP = [&] {
    script().keys = {GLFW_KEY_P};
    race->toggleKeys();
    script().keys.clear();
    race->toggleKeys();
  };
  pressP();
  ASSERT_TRUE(race->view().trackFrozen());
  race->frame(1.0f / 60.0f);
  EXPECT_EQ(race->view().pieces(), before) << "no piece retired or added while frozen";
  pressP();
  ASSERT_FALSE(race->view().trackFrozen());
  race->frame(1.0f / 60.0f);
  EXPECT_EQ(race->view().counters().piecesRetired, 2) << "the first two pieces lie more than 480 behind";
  EXPECT_EQ(race->view().pieces().size(), 3u);
}

TEST_F(RaceGameGLTest, DebugKeysMoveTheTrackBehindAndItIsRebuiltInOneFrame) {
  placeVehicle(*race, glm::vec3(0.0f, 1.0f, 0.0f));
  // G moves the whole track back along -z; 100 units a second for 30 simulated seconds of one
  // frame puts every piece more than 480 behind the vehicle.
  script().keys = {GLFW_KEY_G};
  race->updateScene(30.0f);
  script().keys.clear();
  race->updateTrack(false);
  EXPECT_EQ(race->view().counters().piecesRetired, 3);
  EXPECT_EQ(race->view().counters().piecesGenerated, 6);
  ASSERT_EQ(race->view().pieces().size(), 3u);
  // The oldest new piece has its back wall in the world, the others not.
  auto backWallIn = [](SceneNode* piece) {
    for (PhysicsObject* object : piece->getPhysicsObjects())
      if (object->getTypeTag() == TypeTag::BackWall)
        return object->getCollisionObject()->getBroadphaseHandle() != nullptr;
    return false;
  };
  EXPECT_TRUE(backWallIn(race->view().pieces()[0]));
  EXPECT_FALSE(backWallIn(race->view().pieces()[1]));
  EXPECT_FALSE(backWallIn(race->view().pieces()[2]));
}

TEST_F(RaceGameGLTest, EachEndConditionEndsTheRace) {
  struct Case {
    const char* name;
    std::function<void(RaceGame&)> arrange;
  };
  const Case cases[] = {
      {"escape", [&](RaceGame&) { script().keys = {GLFW_KEY_ESCAPE}; }},
      {"health", [&](RaceGame& r) { touch(r, TypeTag::FanBlade, 4); }},
      {"fall", [&](RaceGame& r) { placeVehicle(r, glm::vec3(0.0f, -50.0f, 0.0f)); }},
  };
  for (const Case& c : cases) {
    race.reset();
    race = newRace();
    script().keys.clear();
    c.arrange(*race);
    EXPECT_FALSE(race->frame(1.0f / 60.0f)) << c.name;
  }
  race.reset();
  race = newRace();
  script().keys.clear();
  EXPECT_TRUE(race->frame(1.0f / 60.0f)) << "nothing ends an ordinary frame";
}

// The race renderer resized between two race frames (as when the window grows) draws the next
// frames at the new size without a GL error.
TEST_F(RaceGameGLTest, RendererResizedMidRaceDrawsOnAtTheNewSize) {
  script().keys = {GLFW_KEY_UP};
  ASSERT_TRUE(race->frame(1.0f / 60.0f));
  RaceRenderer* renderer = raceRenderer();
  ASSERT_NE(renderer, nullptr);
  const int width = renderer->width(), height = renderer->height();
  renderer->resize(960, 540);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(race->frame(1.0f / 60.0f));
  EXPECT_EQ(race->view().counters().glErrors, 0);
  EXPECT_EQ(renderer->sceneTextureSize(), sceneTextureSizeFor(960, 540));
  EXPECT_EQ(renderer->width(), 960);
  renderer->resize(width, height);
}

TEST_F(RaceGameGLTest, RunPlaysARaceAndItsScoreScreenWaitsForANewEscape) {
  // Up for 120 frames, then Escape held (race over; the score screen stays while it is held),
  // released on the score screen's 10th frame and pressed again on its 13th.
  bool onScoreScreen = false;
  int scoreScreenPolls = 0;
  script().keys = {GLFW_KEY_UP};
  race->setOnFrameEnd([&](RaceGame& r) {
    if (r.view().counters().frames == 120) script().keys = {GLFW_KEY_ESCAPE};
    if (!r.view().running()) onScoreScreen = true;
  });
  script().alsoPoll = [&] {
    if (!onScoreScreen) return;
    ++scoreScreenPolls;
    if (scoreScreenPolls == 10) script().keys.clear();
    if (scoreScreenPolls == 13) script().keys = {GLFW_KEY_ESCAPE};
    if (scoreScreenPolls == 100) glfwSetWindowShouldClose(window, 1);  // never hang on a fault
  };
  race->run();
  glfwSetWindowShouldClose(window, 0);
  EXPECT_EQ(race->view().counters().frames, 121) << "the frame after Escape went down ends the race";
  EXPECT_GT(race->view().vehiclePosition().z, 5.0f) << "Up drove the ship forward";
  EXPECT_EQ(scoreScreenPolls, 13) << "only a new Escape ends the score screen";
  EXPECT_FALSE(raceRenderingActive);
  EXPECT_EQ(race->view().particles()->velocity, 5.0f);
}

}  // namespace

namespace {

// Live GL objects of each kind, found by asking for every name up to a bound the game never
// reaches.
struct GLObjectCount {
  int buffers = 0, textures = 0, vertexArrays = 0, programs = 0, shaders = 0, framebuffers = 0;
  bool operator==(const GLObjectCount& o) const {
    return buffers == o.buffers && textures == o.textures && vertexArrays == o.vertexArrays &&
           programs == o.programs && shaders == o.shaders && framebuffers == o.framebuffers;
  }
};

GLObjectCount countGLObjects() {
  GLObjectCount count;
  for (GLuint name = 1; name < 20000; ++name) {
    count.buffers += glIsBuffer(name) ? 1 : 0;
    count.textures += glIsTexture(name) ? 1 : 0;
    count.vertexArrays += glIsVertexArray(name) ? 1 : 0;
    count.programs += glIsProgram(name) ? 1 : 0;
    count.shaders += glIsShader(name) ? 1 : 0;
    count.framebuffers += glIsFramebuffer(name) ? 1 : 0;
  }
  return count;
}

std::ostream& operator<<(std::ostream& out, const GLObjectCount& c) {
  return out << "buffers " << c.buffers << ", textures " << c.textures << ", vertex arrays " << c.vertexArrays
             << ", programs " << c.programs << ", shaders " << c.shaders << ", framebuffers "
             << c.framebuffers;
}

long residentKilobytes() {
  long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// How much resident memory may grow over the races without anything being lost. AddressSanitizer
// holds freed blocks back for a while before handing them out again (its quarantine, 256 MB on
// 64-bit systems), so in the sanitizer build memory grows by up to that much without a leak;
// LeakSanitizer checks there, at exit, that nothing was lost.
#ifdef __SANITIZE_ADDRESS__
constexpr long kAllowedGrowthKb = (30 + 256) * 1024;
#else
constexpr long kAllowedGrowthKb = 30 * 1024;
#endif

class MenuRacesGLTest : public RaceTest {};

TEST_F(MenuRacesGLTest, TwentyRacesFromOneMenuLeaveNoGLObjectsOrMemoryBehind) {
  // Each race: Up for 10 frames, Escape; on the score screen Escape is let go, then pressed.
  Game::RacePlan plan;
  plan.atStart = [&](RaceGame&) { script().keys = {GLFW_KEY_UP}; };
  plan.eachFrame = [&](RaceGame& r) { return r.view().counters().frames == 10; };
  auto raceFromTheMenu = [&] {
    const Game::RaceOutcome outcome = driver().play(plan);
    EXPECT_EQ(outcome.scoreScreenPolls, 2);
    EXPECT_FALSE(menuState().started) << "the menu is back at its start";
    EXPECT_EQ(activeCamera, menuCamera);
  };

  for (int i = 0; i < 2; ++i) raceFromTheMenu();  // the caches fill
  const GLObjectCount objectsBefore = countGLObjects();
  const long memoryBefore = residentKilobytes();
  for (int i = 0; i < 18; ++i) raceFromTheMenu();
  EXPECT_EQ(countGLObjects(), objectsBefore);
  EXPECT_LT(residentKilobytes() - memoryBefore, kAllowedGrowthKb)
      << "resident memory grew by more than " << kAllowedGrowthKb / 1024 << " MB";
}

}  // namespace
