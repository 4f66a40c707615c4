// The view-volume cube test with the game's camera projection (near 0.1, far 500, depth 500).
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "render/RenderSettings.h"
#include "render/ViewFrustum.h"

namespace {

TEST(ViewFrustum, RejectsOnlyCubesWhollyOutsideOnePlane) {
  // The race camera's projection (its field-of-view argument is taken as radians), at the
  // origin looking down -z.
  const ViewFrustum frustum(glm::perspective(55.0f, 16.0f / 9.0f, 0.1f, 500.0f), glm::mat4(1.0f),
                            500.0f);
  const struct {
    glm::vec3 center;
    float halfSize;
    bool visible;
  } cases[] = {
      {{0, 0, -10}, 1, true},    // straight ahead
      {{0, 0, -800}, 1, true},   // ahead beyond the far plane: the projection clips it
      {{0, 0, 10}, 1, false},    // behind the camera
      {{0, 0, 0.5f}, 1, true},   // straddles the near plane
      {{500, 0, -10}, 1, false}, // far off to the side
  };
  for (const auto& c : cases)
    EXPECT_EQ(frustum.isBoxVisible(c.center, c.halfSize), c.visible)
        << c.center.x << "," << c.center.y << "," << c.center.z;

  RenderSettings::cullingEnabled = false;
  EXPECT_TRUE(frustum.isBoxVisible({0, 0, 10}, 1));
  RenderSettings::cullingEnabled = true;
}

}  // namespace
