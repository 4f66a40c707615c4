// The view-volume cube test with the race camera's projection (near 0.1, far 500, depth 500).
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "render/RenderSettings.h"
#include "render/ViewFrustum.h"

namespace {

// The race camera's projection: its field-of-view argument is taken as radians (tan of half of
// it is negative, which turns the picture by 180 degrees).
glm::mat4 raceProjection() { return glm::perspective(55.0f, 16.0f / 9.0f, 0.1f, 500.0f); }

// At the origin looking down -z.
const glm::mat4 kAtOrigin(1.0f);
// Standing at (100, 5, -40), turned 90 degrees to the left: looking down world -x.
const glm::mat4 kTurnedAway = glm::inverse(glm::translate(glm::mat4(1.0f), {100, 5, -40}) *
                                           glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), {0, 1, 0}));
// At the origin looking down -z, rolled by 45 degrees about the view axis, so the side planes run
// diagonally to the world axes the cube is aligned with.
const glm::mat4 kRolled = glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), {0, 0, 1});

// Whether any point of a 21^3 grid over the cube lies inside all six planes at once.
bool cubeReachesIntoTheVolume(const ViewFrustum& frustum, glm::vec3 center, float halfSize) {
  const int n = 20;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      for (int k = 0; k <= n; ++k) {
        const glm::vec3 p = center + halfSize * (glm::vec3(i, j, k) * (2.0f / n) - 1.0f);
        bool inside = true;
        for (const glm::vec4& plane : frustum.planes)
          inside = inside && glm::dot(plane, glm::vec4(p, 1)) >= 0;
        if (inside) return true;
      }
  return false;
}

struct CubeCase {
  const char* what;
  glm::mat4 view;
  glm::vec3 center;
  float halfSize;
  bool visible;
};

const CubeCase kCases[] = {
    {"just ahead", kAtOrigin, {0, 0, -1}, 0.5f, true},
    {"ahead at 100", kAtOrigin, {0, 0, -100}, 1, true},
    {"ahead near the far plane", kAtOrigin, {0, 0, -499}, 1, true},
    {"ahead beyond the far plane (the projection clips it)", kAtOrigin, {0, 0, -2000}, 1, true},
    {"ahead at 100000", kAtOrigin, {0, 0, -1e5f}, 1, true},
    {"just behind", kAtOrigin, {0, 0, 1}, 0.5f, false},
    {"behind at 1000", kAtOrigin, {0, 0, 1000}, 1, false},
    {"straddles the near plane", kAtOrigin, {0, 0, 0.5f}, 1, true},
    {"straddles a side plane", kAtOrigin, {17.5f, 0, -10}, 1, true},
    {"straddles the top plane", kAtOrigin, {0, 9.8f, -10}, 1, true},
    {"wholly beyond a side plane, near", kAtOrigin, {5, 0, -1}, 1, false},
    {"wholly beyond a side plane, far", kAtOrigin, {500, 0, -10}, 1, false},
    {"wholly below the bottom plane", kAtOrigin, {0, -15, -10}, 1, false},
    {"turned camera: ahead", kTurnedAway, {60, 5, -40}, 1, true},
    {"turned camera: behind", kTurnedAway, {140, 5, -40}, 1, false},
    {"turned camera: ahead of the unturned camera", kTurnedAway, {100, 5, -80}, 1, false},
    {"beside an edge: outside, yet on the inner side of each plane alone", kRolled, {-25, 6, -10}, 2, true},
};

TEST(ViewFrustum, RejectsOnlyCubesWhollyOutsideOnePlane) {
  for (const CubeCase& c : kCases) {
    const ViewFrustum frustum(raceProjection(), c.view, 500.0f);
    EXPECT_EQ(frustum.isBoxVisible(c.center, c.halfSize), c.visible) << c.what;
  }
}

TEST(ViewFrustum, CubeBesideAnEdgeReallyLiesOutsideTheVolume) {
  const CubeCase& beside = kCases[std::size(kCases) - 1];
  const ViewFrustum frustum(raceProjection(), beside.view, 500.0f);
  EXPECT_FALSE(cubeReachesIntoTheVolume(frustum, beside.center, beside.halfSize));
  // ...while a cube of the same size well inside does reach into it, so the sampling can tell.
  EXPECT_TRUE(cubeReachesIntoTheVolume(frustum, {0, 0, -10}, beside.halfSize));
}

TEST(ViewFrustum, NearPlaneJustInFrontOfTheCameraAndPlaneZeroFarBehindIt) {
  const ViewFrustum frustum(raceProjection(), kAtOrigin, 500.0f);
  auto side = [](const glm::vec4& plane, float z) { return glm::dot(plane, glm::vec4(0, 0, z, 1)); };
  EXPECT_GT(side(frustum.planes[1], -0.11f), 0.0f);
  EXPECT_LT(side(frustum.planes[1], -0.09f), 0.0f);
  EXPECT_GT(side(frustum.planes[0], 490.0f), 0.0f);
  EXPECT_LT(side(frustum.planes[0], 510.0f), 0.0f);
}

TEST(ViewFrustum, CullingSwitchedOffPassesEverything) {
  RenderSettings::cullingEnabled = false;
  for (const CubeCase& c : kCases) {
    const ViewFrustum frustum(raceProjection(), c.view, 500.0f);
    EXPECT_TRUE(frustum.isBoxVisible(c.center, c.halfSize)) << c.what;
  }
  RenderSettings::cullingEnabled = true;
}

}  // namespace
