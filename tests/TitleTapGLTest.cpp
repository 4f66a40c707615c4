// A tap shorter than a frame on the title: the window system reports it at one poll of events
// and the keys read it until the next poll, so a frame that polled again after its input was
// read (the title polled three times a frame) dropped every tap that arrived while it drew. At
// 1920 x 1080 fullscreen, where drawing is most of the frame, S opened the settings half the time.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/TitleMenu.h"
#include "base/Input.h"
#include "support/GLContext.h"

namespace {

// The window system's way with a quick tap: down from the poll after it came until the next.
class TapSource : public InputSource {
 public:
  double now() override { return time += 1.0 / 60.0; }
  bool isKeyDown(int key) override {
    if (shownScreen() == GameScreen::Settings) {
      settingsShown = true;
      return key == GLFW_KEY_ESCAPE && polls % 2 == 0;  // taps Escape until the screen closes
    }
    return key == tapKey && polls - 1 == tapAt;
  }
  void pollEvents() override { ++polls; }

  double time = 0.0;
  int polls = 0;   // polls so far
  int tapAt = -1;  // the poll (counted from 0) that reports the tap
  int tapKey = 0;
  bool settingsShown = false;
};

class TitleTapGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    setInputSource(&input);
    if (menuRoot == nullptr) {
      startupOptions.width = 640;
      startupOptions.height = 480;
      setUpMenu();
    }
    setMenuState(MenuTransition());
    resetMenu();
  }
  void TearDown() override {
    setInputSource(&glfwInputSource());
    setMenuState(MenuTransition());
    resetMenu();
    GLTest::TearDown();
  }
  TapSource input;
};

TEST_F(TitleTapGLTest, AQuickTapOnTheTitleIsNeverLost) {
  for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(runMainLoopFrame());
  const int before = input.polls;
  ASSERT_TRUE(runMainLoopFrame());
  const int pollsPerFrame = input.polls - before;
  ASSERT_GE(pollsPerFrame, 1);

  for (const int key : {GLFW_KEY_S, GLFW_KEY_SPACE}) {
    for (int poll = 0; poll < pollsPerFrame; ++poll) {
      SCOPED_TRACE("key " + std::to_string(key) + " reported at poll " + std::to_string(poll) + " of " +
                   std::to_string(pollsPerFrame));
      setMenuState(MenuTransition());
      resetMenu();
      input.settingsShown = false;
      input.tapKey = key;
      input.tapAt = input.polls + poll;
      for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(runMainLoopFrame());
      if (key == GLFW_KEY_S) {
        EXPECT_TRUE(input.settingsShown) << "S opened no settings";
      }
      if (key == GLFW_KEY_SPACE) {
        EXPECT_TRUE(menuState().started) << "Space started nothing";
      }
    }
  }
}

}  // namespace
