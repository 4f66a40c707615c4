// The player's settings at work in a real window: the overlay laid out for any picture size,
// a window resized between race frames, pause, and the settings screen's lines taking effect.
#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/ControlsScreen.h"
#include "app/Display.h"
#include "app/RaceGame.h"
#include "app/RaceOverlay.h"
#include "app/ScoreScreen.h"
#include "app/Settings.h"
#include "app/SettingsScreen.h"
#include "app/TitleMenu.h"
#include "base/Input.h"
#include "base/ScriptedInput.h"
#include "base/Sound.h"
#include "base/TypeTag.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/RaceRenderer.h"
#include "render/TextRenderer.h"
#include "support/GLContext.h"
#include "support/RaceFixture.h"
#include "support/TextLayout.h"

namespace {

using Game::RaceGame;
using Game::TextLine;

using testsupport::layoutFaults;

// Gives each test default settings and a race of its own. The settings, the recorded framebuffer
// size and the race renderer are shared by the tests and outlive the race, so TearDown has to put
// them back.
class SettingsGLTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check a
    // race would be built on a fixture that is not ready.
    if (HasFatalFailure()) return;
    settings = Settings();
    race = newRace();
  }
  void TearDown() override {
    race.reset();
    settings = Settings();
    int width = 0, height = 0;
    // Asks the window for its real size: the layout test records sizes the window never had, and
    // the resize test leaves the window at another one. The renderer is then rebuilt for that size
    // at High, since tests may leave it at a lower quality.
    glfwGetFramebufferSize(window, &width, &height);
    setFramebufferSize(width, height);
    raceRenderer()->rebuild(framebufferWidth(), framebufferHeight(), RenderQuality::High);
    RaceTest::TearDown();
  }

  // Resizes the test's window and waits until its framebuffer has the new size.
  void resizeWindow(int width, int height) {
    glfwSetWindowSize(window, width, height);
    // The window system may apply the new size some time after the request. Each round waits at
    // most 10 ms, so the loop gives up after about two seconds of waiting.
    for (int i = 0; i < 200; ++i) {
      glfwPollEvents();
      int w = 0, h = 0;
      glfwGetFramebufferSize(window, &w, &h);
      if (w == width && h == height) return;
      glfwWaitEventsTimeout(0.01);
    }
    // FAIL returns from this helper only. The calling test goes on, so its later size checks may
    // fail as well.
    FAIL() << "the window never became " << width << " x " << height;
  }

  std::unique_ptr<RaceGame> race;
};

// The overlay of a race with help and the frame rate on.
Game::OverlayState helpAndRateShown() {
  Game::OverlayState state;
  state.helpShown = true;
  state.frameRateShown = true;
  return state;
}

TEST_F(SettingsGLTest, OverlayKeepsItsLayoutAt1080AndScalesWithTheHeight) {
  const Game::OverlayState state = helpAndRateShown();
  std::vector<TextLine> full = Game::overlayLines(state, 1920, 1080);
  EXPECT_EQ(full.front().text.rfind("Score: ", 0), 0u);
  // 1080 is the reference height: the scale is 1 there and the offsets are plain pixels. y counts
  // upwards from the bottom, so Score, 75 below the top, stands at 1005.
  EXPECT_EQ(full.front().x, 25.0f);
  EXPECT_EQ(full.front().y, 1080.0f - 75.0f);
  EXPECT_EQ(full.front().scale, 1.0f);
  EXPECT_EQ(full.back().y, 25.0f) << "Health stays 25 pixels above the bottom";

  const std::vector<TextLine> small = Game::overlayLines(state, 1280, 720);
  ASSERT_EQ(small.size(), full.size());
  for (size_t i = 0; i < small.size(); ++i) {
    EXPECT_FLOAT_EQ(small[i].scale, full[i].scale * 720.0f / 1080.0f) << small[i].text;
    // The distance from the top shrinks by the factor 2/3, not y itself from some other origin:
    // Score's 75 pixels become 50, which puts it at y = 670. Health's 1055 become 703.3, which
    // leaves it 16.7 above the bottom, again 2/3 of 25.
    EXPECT_FLOAT_EQ(720.0f - small[i].y, (1080.0f - full[i].y) * 720.0f / 1080.0f) << small[i].text;
  }
}

TEST_F(SettingsGLTest, OverlayAndScoreScreenTextsNeverOverlapWithHelpOn) {
  Game::OverlayState state = helpAndRateShown();
  // Nine digits and full gauges make the texts wide, so an overlap shows here before it does in an
  // ordinary race.
  state.score = 123456789;
  state.boost = 100.0f;
  state.health = 100.0f;
  Game::RaceResults results;
  results.score = 123456789;
  results.newBest = true;
  const Game::ScoreScreen scoreScreen(results);
  for (const auto& size : {std::make_pair(1280, 720), std::make_pair(1024, 600), std::make_pair(1920, 1080),
                           std::make_pair(3840, 2160), std::make_pair(800, 600)}) {
    // The settings and controls screens take no size in lines(), unlike the overlay and the score
    // screen, so the size under test is also recorded here. The window itself is not resized.
    setFramebufferSize(size.first, size.second);
    SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
    for (bool paused : {false, true}) {
      state.paused = paused;
      EXPECT_EQ(layoutFaults(Game::overlayLines(state, size.first, size.second), size.first, size.second),
                "");
    }
    EXPECT_EQ(layoutFaults(scoreScreen.lines(size.first, size.second), size.first, size.second), "");
    EXPECT_EQ(layoutFaults(SettingsScreen().lines(), size.first, size.second), "");
    ControlsScreen controls;
    controls.selected = static_cast<int>(Action::EndRace);
    // Choosing an action leaves the screen waiting for a key, so this first check covers the
    // waiting layout. The second one below switches waiting off and sets a long message by hand.
    controls.choose();
    EXPECT_EQ(layoutFaults(controls.lines(), size.first, size.second), "");
    // The longest names the screen may show on a line.
    settings.controls.bindKey(Action::EndRace, GLFW_KEY_KP_MULTIPLY);
    // The pad binding is a bit mask. Four inputs set at once make the line carry four names.
    settings.controls.pads[static_cast<int>(Action::Accelerate)] =
        padBit(kPadRightTrigger) | padBit(kPadLeftTrigger) | padBit(GLFW_GAMEPAD_BUTTON_RIGHT_THUMB) |
        padBit(GLFW_GAMEPAD_BUTTON_LEFT_THUMB);
    controls.waiting = false;
    controls.message = "Right stick press is Detached camera's and stays so: Escape always ends the race";
    EXPECT_EQ(layoutFaults(controls.lines(), size.first, size.second), "");
    // The bindings are shared state. Without this reset the next size would start its waiting
    // check with the long names still bound.
    settings.controls = Controls();
  }
}

TEST_F(SettingsGLTest, AResizeBetweenRaceFramesDrawsAtTheNewSize) {
  script().keys = {GLFW_KEY_UP};
  // One frame at the old size first, so that the resize meets a race that has already drawn.
  ASSERT_TRUE(race->frame(1.0f / 60.0f));
  resizeWindow(800, 450);
  ASSERT_TRUE(race->frame(1.0f / 60.0f));
  ASSERT_TRUE(race->frame(1.0f / 60.0f));
  EXPECT_EQ(race->view().counters().glErrors, 0);
  EXPECT_EQ(framebufferWidth(), 800);
  EXPECT_EQ(framebufferHeight(), 450);
  EXPECT_EQ(raceRenderer()->width(), 800);
  EXPECT_EQ(raceRenderer()->height(), 450);
  // GL_VIEWPORT yields x, y, width and height, hence the indices 2 and 3 below.
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 800);
  EXPECT_EQ(viewport[3], 450);
  // The camera's aspect follows (the projection's x scale over its y scale is height over width).
  const glm::mat4 projection = race->view().camera()->projectionMatrix;
  EXPECT_NEAR(projection[1][1] / projection[0][0], 800.0f / 450.0f, 1e-4f);
  EXPECT_FLOAT_EQ(race->overlayLines(1.0f / 60.0f).front().scale, 450.0f / 1080.0f);
  // The second resize also changes the shape, from 16:9 to 4:3, and makes the picture narrower but
  // taller.
  resizeWindow(640, 480);
  ASSERT_TRUE(race->frame(1.0f / 60.0f));
  EXPECT_EQ(raceRenderer()->width(), 640);
  EXPECT_EQ(race->view().counters().glErrors, 0);
}

TEST_F(SettingsGLTest, APausedRaceStandsStillAndResumesWhereItStopped) {
  script().keys = {GLFW_KEY_UP};
  for (int i = 0; i < 90; ++i) ASSERT_TRUE(race->frame(1.0f / 60.0f));
  const glm::vec3 movingAt = race->view().vehiclePosition();
  ASSERT_GT(glm::length(movingAt), 1.0f) << "the ship should be under way before the pause";

  script().keys = {GLFW_KEY_UP, GLFW_KEY_PAUSE};
  ASSERT_TRUE(race->frame(1.0f / 60.0f));
  ASSERT_TRUE(race->view().paused());
  script().keys = {GLFW_KEY_UP, GLFW_KEY_SPACE};  // driving and boost keys held all through the pause
  testsupport::touch(*race, TypeTag::BoostCube, 5);
  // Read after the pausing frame, which may still have moved the ship, and after the touches. The
  // checks below therefore show that 300 paused frames, five seconds of race time, change nothing
  // further.
  const glm::vec3 pausedAt = race->view().vehiclePosition();
  const int64_t score = race->view().score();
  const float boost = race->view().boost();
  const size_t pieces = race->view().pieces().size();
  // An equal number of pieces could hide one dropped and another added. The first piece's address
  // and the count of generated pieces rule that out.
  SceneNode* firstPiece = race->view().pieces().front();
  const int64_t generated = race->view().counters().piecesGenerated;
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(race->frame(1.0f / 60.0f));
  EXPECT_EQ(race->view().vehiclePosition(), pausedAt);
  EXPECT_EQ(race->view().score(), score);
  EXPECT_EQ(race->view().boost(), boost);
  EXPECT_EQ(race->view().pieces().size(), pieces);
  EXPECT_EQ(race->view().pieces().front(), firstPiece);
  EXPECT_EQ(race->view().counters().piecesGenerated, generated);
  const std::vector<TextLine> lines = race->overlayLines(1.0f / 60.0f);
  EXPECT_EQ(lines.back().text.rfind("Paused", 0), 0u);

  // The frames in between ran without the pause key, so this counts as a new press and not as the
  // old one still held.
  script().keys = {GLFW_KEY_UP, GLFW_KEY_PAUSE};
  ASSERT_TRUE(race->frame(1.0f / 60.0f));
  EXPECT_FALSE(race->view().paused());
  // A frame moves the race before it reads the keys, so the frame that lifts the pause still
  // stands still. Movement starts with the next one.
  EXPECT_EQ(race->view().vehiclePosition(), pausedAt) << "the resuming frame ran before the key was read";
  script().keys = {GLFW_KEY_UP};
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(race->frame(1.0f / 60.0f));
  const glm::vec3 resumedAt = race->view().vehiclePosition();
  // Half a second of driving must show as movement, while the upper bound catches a jump to
  // somewhere else on the track.
  EXPECT_GT(glm::length(resumedAt - pausedAt), 0.5f);
  EXPECT_LT(glm::length(resumedAt - pausedAt), 200.0f) << "the race went on from where it stood";
  EXPECT_EQ(race->view().counters().glErrors, 0);
}

TEST_F(SettingsGLTest, PauseSilencesTheRaceAndResumeLeavesMusicTheF7KeyStopped) {
  if (!SoundSystem::soundEnabled) GTEST_SKIP() << "no sound device";
  SoundSystem::playMusic(RaceStartMusic, true);
  ASSERT_TRUE(SoundSystem::isPlaying(SoundSystem::musicChannel()));
  race->setPaused(true);
  EXPECT_TRUE(SoundSystem::isPaused(SoundSystem::musicChannel()));
  race->setPaused(false);
  EXPECT_FALSE(SoundSystem::isPaused(SoundSystem::musicChannel()));

  // Resuming may only restart music that the pause itself stopped. This music was already stopped,
  // so a resume that always restarted it would fail here.
  SoundSystem::setPaused(SoundSystem::musicChannel(), true);  // as F7 leaves it
  race->setPaused(true);
  race->setPaused(false);
  EXPECT_TRUE(SoundSystem::isPaused(SoundSystem::musicChannel()));
}

TEST_F(SettingsGLTest, SettingsScreenLinesTakeEffectAtOnce) {
  SettingsScreen screen;
  // The cursor stops at both ends.
  screen.move(-1);
  EXPECT_EQ(screen.selectedKey(), "display.fullscreen");
  // Needs more steps than the screen has lines. Should the list ever outgrow them, the cursor
  // would stop short of the last line.
  for (int i = 0; i < 20; ++i) screen.move(1);
  EXPECT_EQ(screen.selectedKey(), "controls.keys") << "the last line";

  screen.select("graphics.quality");
  screen.change(-1);
  EXPECT_EQ(settings.quality, RenderQuality::Medium);
  EXPECT_EQ(raceRenderer()->quality(), RenderQuality::Medium);
  // The first step goes from Medium to Low and the second has nowhere left to go: the choice stays
  // at Low and does not wrap round to High.
  screen.change(-1);
  screen.change(-1);
  EXPECT_EQ(settings.quality, RenderQuality::Low);
  EXPECT_FALSE(raceRenderer()->hasShadowMap());
  EXPECT_EQ(SettingsScreen::value("graphics.quality"), "Low");
  // Draws once without a shadow map, to show that the frame does not depend on one.
  ASSERT_TRUE(race->frame(1.0f / 60.0f));
  EXPECT_EQ(race->view().counters().glErrors, 0);
  screen.change(1);
  screen.change(1);
  EXPECT_EQ(raceRenderer()->quality(), RenderQuality::High);

  screen.select("overlay.frame_time");
  screen.change(1);
  EXPECT_TRUE(settings.frameTimeShown);
  race->startRun();
  EXPECT_TRUE(race->view().frameRateShown()) << "a race starts with the frame time the settings ask for";
  script().keys = {GLFW_KEY_F2};
  race->toggleKeys();
  EXPECT_FALSE(settings.frameTimeShown) << "F2 is remembered";
}

TEST_F(SettingsGLTest, VolumeLinesReachTheSoundLayer) {
  if (!SoundSystem::soundEnabled) GTEST_SKIP() << "no sound device";
  SoundSystem::playMusic(RaceStartMusic, true);
  SoundSystem::playEffect(HitEffect);
  SettingsScreen screen;
  screen.select("sound.music_volume");
  for (int i = 0; i < 6; ++i) screen.change(-1);
  EXPECT_EQ(settings.musicVolume, 40);
  EXPECT_EQ(SettingsScreen::value("sound.music_volume"), "40 %");
  // The sound layer counts volume up to 128 and the division drops the fraction: 128 * 40 / 100 is
  // 51.
  EXPECT_EQ(SoundSystem::mixVolume(SoundSystem::musicChannel()), 128 * 40 / 100);
  screen.select("sound.effects_volume");
  for (int i = 0; i < 12; ++i) screen.change(-1);
  EXPECT_EQ(settings.effectsVolume, 0);
  // The effect may have ended by now, so its channel is checked only while it still plays.
  if (SoundSystem::isPlaying(SoundSystem::effectsChannel())) {
    EXPECT_EQ(SoundSystem::mixVolume(SoundSystem::effectsChannel()), 0);
  }
  EXPECT_EQ(SoundSystem::mixVolume(SoundSystem::musicChannel()), 128 * 40 / 100);
  // This fixture's TearDown resets the settings but not the sound layer, so the volumes and the
  // music are put back here.
  SoundSystem::setVolumes(100, 100);
  SoundSystem::setPaused(SoundSystem::musicChannel(), true);
}

TEST_F(SettingsGLTest, TheScreenIsLeftWithEscapeAndKeepsWhatChanged) {
  // S on the title opens the screen; Down twice and Left on Quality, then Escape.
  const std::vector<std::set<int>> keysByPoll = {{}, {GLFW_KEY_DOWN}, {}, {GLFW_KEY_DOWN},
                                                 {}, {GLFW_KEY_LEFT}, {}, {GLFW_KEY_ESCAPE}};
  size_t polls = 0;
  script().alsoPoll = [&] {
    ++polls;
    // The empty sets between the keys release them, so the second Down counts as a press of its
    // own. Polls count from 1, so the eighth sends Escape, which then stays held.
    if (polls <= keysByPoll.size()) script().keys = keysByPoll[polls - 1];
    if (polls > 50) glfwSetWindowShouldClose(window, 1);  // never hang on a fault
  };
  runSettingsScreen();
  // The callback refers to locals of this test and must not stay behind in the script once they
  // are gone.
  script().alsoPoll = nullptr;
  EXPECT_FALSE(glfwWindowShouldClose(window)) << "the screen did not end on Escape";
  glfwSetWindowShouldClose(window, 0);
  EXPECT_EQ(shownScreen(), GameScreen::Title);
  EXPECT_EQ(settings.quality, RenderQuality::Medium);
  // Reads the file again, because the settings in memory would show Medium even if nothing had
  // been saved.
  EXPECT_EQ(loadSettings(settingsFile()).quality, RenderQuality::Medium) << "leaving the screen saves";
  settings = Settings();
  // Writes the defaults back to the file, so that Medium does not carry over to whatever loads it
  // next.
  keepSettings();
}

}  // namespace
