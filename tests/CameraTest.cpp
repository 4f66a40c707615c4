// The camera's view and position: world matrix = translation part x rotation part, the view its
// inverse; resets take effect only with the next translate or rotate.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "render/Camera.h"

namespace {

void expectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

glm::vec3 toView(Camera& camera, glm::vec3 world) {
  return glm::vec3(camera.getViewMatrix() * glm::vec4(world, 1.0f));
}

// The world direction in which the camera looks (its -z axis).
glm::vec3 forward(const Camera& camera) { return glm::vec3(camera.worldMatrix * glm::vec4(0, 0, -1, 0)); }

TEST(Camera, NewCameraSitsAtTheOriginWithTheIdentityView) {
  const glm::mat4 projection = glm::perspective(55.0f, 16.0f / 9.0f, 0.1f, 500.0f);
  Camera camera(projection);
  EXPECT_EQ(camera.getViewMatrix(), glm::mat4(1.0f));
  EXPECT_EQ(camera.getProjectionMatrix(), projection);
  expectNear(camera.getPosition(), {0, 0, 0});
}

TEST(Camera, TranslationMovesTheWorldTheOtherWay) {
  Camera camera(glm::mat4(1.0f));
  camera.translate({0, 0, 50});
  expectNear(toView(camera, {0, 0, 0}), {0, 0, -50});
  expectNear(camera.getPosition(), {0, 0, 50});
}

TEST(Camera, RotationTurnsAboutItsOwnPosition) {
  Camera camera(glm::mat4(1.0f));
  camera.translate({0, 0, 50});
  camera.rotate(90, {0, 1, 0});
  expectNear(camera.getPosition(), {0, 0, 50});
  expectNear(forward(camera), {-1, 0, 0});
  // A point straight ahead along world -x is straight ahead in view space.
  expectNear(toView(camera, {-10, 0, 50}), {0, 0, -10});
  // Later translations still go along the world axes.
  camera.translate({0, 0, -5});
  expectNear(camera.getPosition(), {0, 0, 45});
}

TEST(Camera, ResetsShowOnlyAfterTheNextMove) {
  Camera camera(glm::mat4(1.0f));
  camera.translate({3, 4, 5});
  camera.rotate(30, {1, 0, 0});
  const glm::mat4 before = camera.getViewMatrix();

  camera.resetTranslation();
  camera.resetRotation();
  EXPECT_EQ(camera.getViewMatrix(), before);

  camera.translate({0, 0, 0});
  EXPECT_EQ(camera.getViewMatrix(), glm::mat4(1.0f));
}

}  // namespace
