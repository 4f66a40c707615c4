// The physics debug drawer on a real context: the segments a sphere request turns into, the
// forced red of two-coloured lines, the console lines, and a line actually reaching the screen.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "physics/DebugDraw.h"
#include "render/Camera.h"
#include "support/GLContext.h"

namespace {

struct Segment {
  btVector3 from, to, color;
};

// Records the segments on their way to the real drawLine.
class RecordingDebugDraw : public DebugDraw {
 public:
  using DebugDraw::drawLine;
  void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
    segments.push_back(Segment{from, to, color});
    DebugDraw::drawLine(from, to, color);
  }
  std::vector<Segment> segments;
};

class DebugDrawGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    previousCamera = activeCamera;
    activeCamera = &camera;
  }
  void TearDown() override {
    activeCamera = previousCamera;
    GLTest::TearDown();
  }
  // Looks down -z at the square -4..4 of the xy plane.
  Camera camera{glm::ortho(-4.0f, 4.0f, -4.0f, 4.0f, -10.0f, 10.0f)};
  Camera* previousCamera = nullptr;
};

void expectSegment(const Segment& s, btVector3 from, btVector3 to) {
  EXPECT_EQ(s.from, from) << s.from.x() << " " << s.from.y() << " " << s.from.z();
  EXPECT_EQ(s.to, to) << s.to.x() << " " << s.to.y() << " " << s.to.z();
  EXPECT_EQ(s.color, btVector3(1, 0, 0));
}

TEST_F(DebugDrawGLTest, SphereIsThreeRedAxisSegmentsThroughItsCentre) {
  RecordingDebugDraw drawer;
  testing::internal::CaptureStdout();
  drawer.drawSphere(btVector3(1, 1, 1), 2.0f, btVector3(0, 1, 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "drawSphere\n");
  ASSERT_EQ(drawer.segments.size(), 3u);
  expectSegment(drawer.segments[0], btVector3(-1, 1, 1), btVector3(3, 1, 1));
  expectSegment(drawer.segments[1], btVector3(1, -1, 1), btVector3(1, 3, 1));
  expectSegment(drawer.segments[2], btVector3(1, 1, -1), btVector3(1, 1, 3));

  // The last segment is what the shared end-point array holds.
  const float expected[6] = {1, 1, -1, 1, 1, 3};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(lineVertices[i], expected[i]) << i;
}

TEST_F(DebugDrawGLTest, ATwoColouredLineIsRed) {
  RecordingDebugDraw drawer;
  drawer.drawLine(btVector3(0, 0, 0), btVector3(1, 2, 3), btVector3(0, 1, 0), btVector3(0, 0, 1));
  ASSERT_EQ(drawer.segments.size(), 1u);
  expectSegment(drawer.segments[0], btVector3(0, 0, 0), btVector3(1, 2, 3));
}

TEST_F(DebugDrawGLTest, RequestsItDoesNotDrawBecomeConsoleLines) {
  DebugDraw drawer;
  const btVector3 p(1, 2, 3), colour(0, 1, 0);
  const struct {
    const char* name;
    std::function<void()> request;
    const char* line;
  } cases[] = {
      {"triangle", [&] { drawer.drawTriangle(p, p, p, colour, 0.5f); }, "drawtriangle\n"},
      {"contact point", [&] { drawer.drawContactPoint(p, p, 0.1f, 3, colour); }, "drawContactPoint\n"},
      {"error report", [&] { drawer.reportErrorWarning("abc"); }, "drawERR abc\n"},
      {"text", [&] { drawer.draw3dText(p, "hello"); }, "draw3DText hello\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStdout();
    c.request();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
  }
}

TEST_F(DebugDrawGLTest, DrawsTheLineThroughTheActiveCameraInItsColour) {
  DebugDraw drawer;
  int viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  const int width = viewport[2], height = viewport[3];
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  // A horizontal line at y = 2 (three quarters up the view) from x = -2 to x = 2, and the
  // camera moved 1 to the right, so on screen it spans x = -3..1 of the view square.
  camera.translate(glm::vec3(1, 0, 0));
  drawer.drawLine(btVector3(-2, 2, 0), btVector3(2, 2, 0), btVector3(0, 1, 0));
  std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4));
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  auto at = [&](float viewX, float viewY) {
    const int x = static_cast<int>((viewX + 4.0f) / 8.0f * width);
    const int y = static_cast<int>((viewY + 4.0f) / 8.0f * height);
    // The brightest green in a small window, since rasterised lines may fall on either row.
    int best = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      const size_t i = static_cast<size_t>(((y + dy) * width + x) * 4);
      if (pixels[i + 1] > best) best = pixels[i + 1];
    }
    return best;
  };
  EXPECT_EQ(at(-2.5f, 2.0f), 255);
  EXPECT_EQ(at(0.5f, 2.0f), 255);
  EXPECT_EQ(at(1.5f, 2.0f), 0) << "past the moved end";
  EXPECT_EQ(at(-3.5f, 2.0f), 0);
  EXPECT_EQ(at(-1.0f, 0.0f), 0);
}

}  // namespace
