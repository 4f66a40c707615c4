// The game's window followed by the settings: which sizes a resize of the window leaves in them.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/Application.h"
#include "app/Display.h"
#include "app/Settings.h"
#include "base/Input.h"
#include "support/GLContext.h"

namespace {

class DisplayGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    setInputSource(&glfwInputSource());
    settings = Settings();
    settings.fullscreen = false;
    glfwGetWindowSize(window, &width_, &height_);
    settings.windowedWidth = width_;
    settings.windowedHeight = height_;
  }
  void TearDown() override {
    resizeTo(width_, height_);
    followWindow();
    settings = Settings();
    GLTest::TearDown();
  }
  // Asks the X server for the size and waits until the window has it (or a second passed).
  static void resizeTo(int width, int height) {
    glfwSetWindowSize(window, width, height);
    for (int i = 0; i < 100; ++i) {
      pollEvents();
      int w = 0, h = 0;
      glfwGetWindowSize(window, &w, &h);
      if (w == width && h == height) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  int width_ = 0, height_ = 0;
};

// A window dragged down to 1 x 1 pixel was saved as the windowed size, which the next start
// then refused as a bad value of the file.
TEST_F(DisplayGLTest, AOneByOneWindowIsNotSavedAsTheWindowSize) {
  resizeTo(1, 1);
  int w = 0, h = 0;
  glfwGetWindowSize(window, &w, &h);
  ASSERT_EQ(w * h, 1) << "the X server did not make the window that small";
  followWindow();
  EXPECT_EQ(settings.windowedWidth, width_);
  EXPECT_EQ(settings.windowedHeight, height_);

  resizeTo(800, 600);
  followWindow();
  EXPECT_EQ(settings.windowedWidth, 800);
  EXPECT_EQ(settings.windowedHeight, 600);
}

}  // namespace
