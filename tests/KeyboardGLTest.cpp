// The keyboard as the game reads it through GLFW, with real key events sent to the test's window
// on the test's X server.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "app/Application.h"
#include "base/Input.h"
#include "support/GLContext.h"
#include "support/GameWindow.h"

namespace {

class KeyboardTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    setInputSource(&glfwInputSource());
    const char* display = std::getenv("DISPLAY");
    ASSERT_NE(display, nullptr);
    // The window is found by a title of its own; xdotool sends to windows that are not shown.
    glfwSetWindowTitle(window, "vortrack keyboard test");
    game_ = std::make_unique<testsupport::GameWindow>(
        testsupport::GameWindow::titled(display, "vortrack keyboard test"));
    ASSERT_TRUE(game_->found()) << "the test window was not found";
    settle();
  }

  // Sends `action` ("key", "keydown" or "keyup") of `key` to the window, and gives the server
  // time to queue the events for the game's next poll.
  void send(const std::string& action, const std::string& key) {
    game_->send(action, key);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  // Takes in whatever a previous test left queued.
  void settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pollEvents();
    pollEvents();
  }

  std::unique_ptr<testsupport::GameWindow> game_;
};

// A tap that begins and ends between two polls (the title's long set-up frame, say) reads as
// down for the one frame after it, then as up; a held key reads as down for as long as it is held.
TEST_F(KeyboardTest, KeyTappedBetweenTwoPollsReadsAsDownForOneFrame) {
  send("key", "space");
  pollEvents();
  EXPECT_TRUE(isKeyDown(GLFW_KEY_SPACE)) << "a tap within one frame was missed";
  EXPECT_FALSE(isKeyDown(GLFW_KEY_S)) << "a key never pressed reads as down";
  pollEvents();
  EXPECT_FALSE(isKeyDown(GLFW_KEY_SPACE)) << "the tap was still down a frame later";

  send("keydown", "s");
  for (int frame = 0; frame < 3; ++frame) {
    pollEvents();
    EXPECT_TRUE(isKeyDown(GLFW_KEY_S)) << "frame " << frame << " of a held key";
  }
  send("keyup", "s");
  pollEvents();
  EXPECT_FALSE(isKeyDown(GLFW_KEY_S)) << "a key held over several frames read as down after its release";
}

}  // namespace
