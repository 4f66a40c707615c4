// The transform convention of scene objects: translations in the parent frame from the left,
// rotations and scalings in the object's own frame from the right, all accumulating.
#include <gtest/gtest.h>

#include <functional>
#include <glm/glm.hpp>
#include <ostream>
#include <string>

#include "render/SceneObject.h"

using tavo::Scene::SceneObject;

namespace {

void expectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct PlacementCase {
  const char* name;
  std::function<void(SceneObject&)> apply;
  glm::vec3 position;       // where the object ends up
  glm::vec3 localXInWorld;  // where its own x axis then points
};

const PlacementCase kPlacements[] = {
    {"RotateThenTranslateMovesAlongParentX",
     [](SceneObject& o) {
       o.rotate(90, {0, 1, 0});
       o.translate({1, 0, 0});
     },
     {1, 0, 0},
     {0, 0, -1}},
    {"TranslateThenRotateTurnsInPlace",
     [](SceneObject& o) {
       o.translate({1, 0, 0});
       o.rotate(90, {0, 1, 0});
     },
     {1, 0, 0},
     {0, 0, -1}},
    {"ScaleKeepsPosition",
     [](SceneObject& o) {
       o.translate({5, 0, 0});
       o.scale({2, 2, 2});
     },
     {5, 0, 0},
     {2, 0, 0}},
    {"TranslationsAccumulate",
     [](SceneObject& o) {
       o.translate({1, 2, 3});
       o.rotate(45, {0, 0, 1});
       o.translate({1, 2, 3});
     },
     {2, 4, 6},
     {0.70710678f, 0.70710678f, 0}},
    {"RotationsTurnAboutTheirOwnAxes",
     [](SceneObject& o) {
       o.rotate(90, {0, 0, 1});  // own y now points along world -x
       o.rotate(90, {0, 1, 0});  // turns about that own y
     },
     {0, 0, 0},
     {0, 0, -1}},
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, EndsWhereTheConventionSays) {
  SceneObject object(glm::mat4(1.0f));
  GetParam().apply(object);
  expectNear(object.getPosition(), GetParam().position);
  expectNear(glm::vec3(object.modelMatrix * glm::vec4(1, 0, 0, 0)), GetParam().localXInWorld);
}

INSTANTIATE_TEST_SUITE_P(SceneObject, Placement, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SceneObject, FullTurnReturnsToTheStartUpToRounding) {
  glm::mat4 start(1.0f);
  start[3] = glm::vec4(3, -2, 7, 1);
  start[0] = glm::vec4(0.8f, 0.6f, 0, 0);
  start[1] = glm::vec4(-0.6f, 0.8f, 0, 0);
  SceneObject object(start);
  object.rotate(360, glm::normalize(glm::vec3(1, 2, 3)));
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(object.modelMatrix[c][r], start[c][r], 1e-5f);

  // Many small steps accumulate without renormalisation and still come round.
  for (int i = 0; i < 36; ++i) object.rotate(10, {0, 1, 0});
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(object.modelMatrix[c][r], start[c][r], 1e-4f);
}

TEST(SceneObject, TypeTagStartsAtZeroAndKeepsWhatIsSet) {
  SceneObject object(glm::mat4(1.0f));
  EXPECT_EQ(object.getTypeTag(), 0);
  object.setTypeTag(16);
  EXPECT_EQ(object.getTypeTag(), 16);
}

}  // namespace
