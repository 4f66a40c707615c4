// The ready-made props on a real dynamics world with the game's own content: box sizes as
// collided and as drawn, the ghost box that is passed through but reported, the apes' shared
// hull, and the ape's one draw from the shared random sequence.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "PhysicsTestWorld.h"
#include "base/TypeTag.h"
#include "physics/Props.h"
#include "render/Mesh.h"

namespace {

using physicstest::kSubstep;
using tavo::Scene::SceneObject;

glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }

class PropsGLTest : public physicstest::PhysicsWorldGLTest {
 protected:
  void TearDown() override {
    props.clear();
    PhysicsWorldGLTest::TearDown();
  }
  template <typename T>
  T* keep(T* prop) {
    props.emplace_back(prop);
    return prop;
  }
  bool rayHits(glm::vec3 from, glm::vec3 to) {
    btCollisionWorld::ClosestRayResultCallback ray(btVector3(from.x, from.y, from.z),
                                                   btVector3(to.x, to.y, to.z));
    world->dynamicsWorld->rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
    return ray.hasHit();
  }
  std::vector<std::unique_ptr<PhysicsObject>> props;
};

// The extremes of the drawable's first sub-mesh after its model matrix.
void drawnBounds(tavo::Scene::MeshSceneObject* drawable, glm::vec3& low, glm::vec3& high) {
  const btConvexHullShape* hull = drawable->getConvexHullShape();
  ASSERT_NE(hull, nullptr);
  low = glm::vec3(1e9f);
  high = glm::vec3(-1e9f);
  for (int i = 0; i < hull->getNumPoints(); ++i) {
    const glm::vec3 p =
        glm::vec3(drawable->modelMatrix * glm::vec4(toGlm(hull->getUnscaledPoints()[i]), 1.0f));
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
}

TEST_F(PropsGLTest, BoxPropsCollideAndDrawAtTheirHalfExtents) {
  const glm::vec3 at(0, 3, 20), half(5, 0.5f, 0.5f);
  const struct {
    const char* name;
    PhysicsObject* prop;
    int kind;
  } cases[] = {
      {"SimpleCube", keep(new SimpleCube(at, half, glm::vec3(0, 1, 0))), Static},
      {"ColoredCube", keep(new ColoredCube(at + glm::vec3(0, 0, 20), half, glm::vec3(1, 0, 0), Static)),
       Static},
      {"TexturedCube", keep(new TexturedCube(at + glm::vec3(0, 0, 40), half)), Ghost},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.prop->getKind(), c.kind);
    EXPECT_EQ(c.prop->getTypeTag(), TypeTag::None);
    EXPECT_FALSE(c.prop->shapeBorrowed);
    const glm::vec3 centre = c.prop->getPosition();

    btVector3 aabbMin, aabbMax;
    c.prop->getCollisionObject()->getCollisionShape()->getAabb(
        c.prop->getCollisionObject()->getWorldTransform(), aabbMin, aabbMax);
    const glm::vec3 margin(0.05f);
    EXPECT_TRUE(glm::all(glm::lessThan(glm::abs(toGlm(aabbMin) - (centre - half)), margin)));
    EXPECT_TRUE(glm::all(glm::lessThan(glm::abs(toGlm(aabbMax) - (centre + half)), margin)));

    glm::vec3 low, high;
    drawnBounds(c.prop->drawable, low, high);
    EXPECT_TRUE(glm::all(glm::lessThan(glm::abs(low - (centre - half)), glm::vec3(1e-4f))));
    EXPECT_TRUE(glm::all(glm::lessThan(glm::abs(high - (centre + half)), glm::vec3(1e-4f))));
  }
  // Rays hit the solid box along its 10 units and miss just beyond; the ghost is not hit by rays
  // of the default filter at all.
  EXPECT_TRUE(rayHits(at + glm::vec3(4.9f, 5, 0), at + glm::vec3(4.9f, -5, 0)));
  EXPECT_TRUE(rayHits(at + glm::vec3(-4.9f, 5, 0.45f), at + glm::vec3(-4.9f, -5, 0.45f)));
  EXPECT_FALSE(rayHits(at + glm::vec3(5.1f, 5, 0), at + glm::vec3(5.1f, -5, 0)));
  EXPECT_FALSE(rayHits(at + glm::vec3(0, 5, 0.6f), at + glm::vec3(0, -5, 0.6f)));
  EXPECT_FALSE(rayHits(at + glm::vec3(0, 0.6f, -2), at + glm::vec3(0, 0.6f, 2)));
}

TEST_F(PropsGLTest, ATexturedCubeLetsABodyFallThroughButIsReportedWithImpulseZeroWhileTheyOverlap) {
  auto* cube = keep(new TexturedCube(glm::vec3(0, 0, 0), glm::vec3(2, 2, 2)));
  cube->setTypeTag(TypeTag::HealthCube);
  physicstest::TaggedBody* falling = addBox(7, btVector3(0.5f, 0.5f, 0.5f), btVector3(0, 6, 0), 10.0f);

  struct Report {
    float impulse;
    float bodyY;
  };
  std::vector<Report> reports;
  world->registerCollisionCallback(7, [&](SceneObject* a, SceneObject* b, float impulse) {
    EXPECT_TRUE(a == cube || b == cube);
    reports.push_back({impulse, falling->body->getWorldTransform().getOrigin().y()});
  });
  float lowest = 6.0f;
  for (int frame = 0; frame < 90; ++frame) {
    step(kSubstep);
    lowest = falling->body->getWorldTransform().getOrigin().y();
  }
  EXPECT_LT(lowest, -10.0f) << "the ghost box stopped the falling body";
  ASSERT_FALSE(reports.empty());
  for (const Report& r : reports) {
    EXPECT_FLOAT_EQ(r.impulse, 0.0f);
    // Reported at the start of the substep after an overlapping one: one substep of fall later.
    EXPECT_LT(r.bodyY, 2.5f + 1.0f);
    EXPECT_GT(r.bodyY, -2.5f - 1.0f);
  }
  // The 4 + 1 units of overlap at the speed of the fall take several substeps, each reported.
  EXPECT_GE(reports.size(), 3u);
}

TEST_F(PropsGLTest, ApesShareOneHullAndDeletingOneLeavesTheOtherIntact) {
  addGround(0);
  auto* first = new PhysicsApe(glm::vec3(-4, 8, 0));
  auto* second = keep(new PhysicsApe(glm::vec3(4, 8, 0)));
  EXPECT_EQ(first->getKind(), Dynamic);
  EXPECT_FLOAT_EQ(first->getRigidBody()->getInvMass(), 1.0f / 150.0f);
  EXPECT_EQ(first->shape, second->shape);
  EXPECT_EQ(first->shape, first->drawable->getConvexHullShape());
  EXPECT_TRUE(first->shapeBorrowed);
  EXPECT_NE(dynamic_cast<TextureAffe*>(first->drawable), nullptr);
  delete first;

  // The remaining ape still collides as its hull: rays find it and it lands on the ground.
  EXPECT_TRUE(rayHits(glm::vec3(4, 20, 0), glm::vec3(4, -20, 0)));
  for (int frame = 0; frame < 60; ++frame) {
    step(kSubstep);
    second->update(kSubstep);
  }
  const float y = second->getPosition().y;
  EXPECT_GT(y, 0.0f);
  EXPECT_LT(y, 8.0f);
}

TEST_F(PropsGLTest, BuildingAnApeDrawsExactlyOneValueFromRand) {
  std::srand(12345);
  keep(new PhysicsApe(glm::vec3(0, 15, 0)));
  const int afterApe = std::rand();
  std::srand(12345);
  std::rand();
  EXPECT_EQ(afterApe, std::rand());
  std::srand(1);  // back to the sequence of a program that never seeds
}

TEST_F(PropsGLTest, TheApeFigureSpinsAtThirtyDegreesPerSecondOnlyWhenUpdatedByItself) {
  TextureAffe figure;
  for (int frame = 0; frame < 30; ++frame) figure.update(0.1f);
  // Three seconds at 30 degrees per second: a quarter turn about y takes +x to -z.
  const glm::vec3 x = glm::vec3(figure.modelMatrix * glm::vec4(1, 0, 0, 0));
  EXPECT_NEAR(x.x, 0.0f, 1e-4f);
  EXPECT_NEAR(x.z, -1.0f, 1e-4f);
}

}  // namespace
