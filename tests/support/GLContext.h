#pragma once
// A real OpenGL 3.3 core context for tests: one hidden GLFW window per test process, opened on
// first use (Mesa under Xvfb in CI). The window is also published as the game's `window`, so
// code that reads keys through GLFW finds it.
#include <GL/glew.h>
#include <gtest/gtest.h>

namespace testsupport {

// Opens the hidden window and loads GLEW once; later calls only make it current again.
// Returns false (and the test should fail) when no display or context is available.
bool ensureGLContext(int width = 640, int height = 480);

// Drains and returns the pending GL errors as text, empty when there were none.
std::string drainGLErrors();

// Called once after the last test: releases what the game releases at its end (the menu, the
// worlds, the mesh, shader and texture caches, the glyphs, the sound device and GLFW) with the
// test window's context current, so a leak check at exit sees only what a test itself lost.
void releaseGame();

}  // namespace testsupport

// Base fixture for tests that need GL: fails the test when no context can be made, and checks
// that the test left no GL error behind.
class GLTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};
