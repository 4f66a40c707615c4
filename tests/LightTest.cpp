// The scene light: a fixed orientation, re-centred 100 units in front of the active camera
// whenever its view is taken.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "render/Camera.h"
#include "render/Light.h"

namespace {

void expectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Light, FollowsTheCameraAndKeepsItsDirection) {
  Light light({1, 1, 1}, {1, 1, 1}, {0.1f, 0.1f, 0.1f}, {0.3f, 0.3f, 0.3f});
  expectNear(light.getPosition(), {0, 70, 0});
  const glm::vec3 direction = light.getDirection();
  EXPECT_NEAR(glm::length(direction), 1.0f, 1e-5f);
  EXPECT_GT(direction.y, 0.5f);  // the light shines from above: towards it is up

  Camera camera(glm::mat4(1.0f));
  camera.translate({0, 0, 50});
  Camera* previous = activeCamera;
  activeCamera = &camera;
  const glm::mat4 view = light.getViewMatrix();
  expectNear(light.getPosition(), {0, 0, -50});
  expectNear(glm::vec3(view * glm::vec4(0, 0, -50, 1)), {0, 0, 0});
  light.getViewMatrix();
  expectNear(light.getDirection(), direction, 1e-5f);
  activeCamera = previous;
}

}  // namespace
