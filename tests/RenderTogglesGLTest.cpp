// The wireframe (F3) and transparency (F9) keys change how a race's 3D scene is drawn, and
// nothing else: still on when the race ends, they leave the score screen's text and the menu as
// a race without them does.
#include <GL/glew.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/Application.h"
#include "app/RaceGame.h"
#include "app/TitleMenu.h"
#include "base/Input.h"
#include "base/ScriptedInput.h"
#include "render/RenderSettings.h"
#include "support/GLContext.h"

namespace {

using Game::RaceGame;

class RenderTogglesGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    inputSource = &script;
    if (menuRoot == nullptr) {
      startupOptions.width = 640;
      startupOptions.height = 480;
      setUpMenu();
    }
  }
  void TearDown() override {
    script.alsoPoll = nullptr;
    glfwSetWindowShouldClose(window, 0);
    inputSource = &glfwInputSource();
    RenderSettings::transparencyEnabled = true;
    shownScreen = GameScreen::Title;
    GLTest::TearDown();
  }

  // Plays a race in which `toggles` are pressed on its second frame and Escape on its fifth, and
  // returns the score screen's picture as its third frame left it (the back buffer keeps what the
  // last frame drew).
  std::vector<unsigned char> scoreScreenAfter(const std::set<int>& toggles) {
    RaceGame race(window);
    bool onScoreScreen = false;
    int polls = 0;
    std::vector<unsigned char> pixels(static_cast<size_t>(windowWidth * windowHeight * 3));
    script.keys.clear();
    race.onFrameEnd = [&](RaceGame& r) {
      if (r.counters.frames == 2) script.keys = toggles;
      if (r.counters.frames == 3) script.keys.clear();
      if (r.counters.frames == 5) script.keys = {GLFW_KEY_ESCAPE};
      if (!r.running) onScoreScreen = true;
      if (r.counters.frames > 200) glfwSetWindowShouldClose(window, 1);
    };
    script.alsoPoll = [&] {
      if (!onScoreScreen) return;
      ++polls;
      script.keys.clear();
      if (polls == 3) {
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
      }
      if (polls == 4) script.keys = {GLFW_KEY_ESCAPE};
      if (polls == 100) glfwSetWindowShouldClose(window, 1);
    };
    race.run();
    script.alsoPoll = nullptr;
    script.keys.clear();
    EXPECT_EQ(polls, 4) << "the score screen did not run as scripted";
    return pixels;
  }

  ScriptedInput script;
};

int litPixels(const std::vector<unsigned char>& pixels) {
  int lit = 0;
  for (size_t i = 0; i + 2 < pixels.size(); i += 3) lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 150;
  return lit;
}

TEST_F(RenderTogglesGLTest, WireframeAndTransparencyOffAtRaceEndLeaveTheScoreScreenAndMenuAsUsual) {
  const std::vector<unsigned char> usual = scoreScreenAfter({});
  ASSERT_GT(litPixels(usual), 2000) << "the score screen's text did not read back";

  const std::vector<unsigned char> toggled = scoreScreenAfter({GLFW_KEY_F3, GLFW_KEY_F9});
  EXPECT_FALSE(RenderSettings::transparencyEnabled) << "F9 was seen";
  int differing = 0;
  for (size_t i = 0; i < usual.size(); ++i) differing += usual[i] != toggled[i];
  EXPECT_EQ(differing, 0) << "lit " << litPixels(toggled) << " instead of " << litPixels(usual);

  // The menu after it draws filled and blended, and the next race starts filled: its first F3
  // is the one that shows lines.
  GLint polygonMode[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  EXPECT_EQ(polygonMode[0], GL_FILL);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  RaceGame next(window);
  EXPECT_FALSE(next.wireframe);
}

}  // namespace
