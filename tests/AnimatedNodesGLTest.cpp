// The nodes that turn by themselves, with the game's content on a real dynamics world: the fan's
// static blades circling the fan's placed position and the wind wheel's rotor turning while its
// pole stands still, both at a fixed angular speed whatever the frame rate.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "PhysicsTestWorld.h"
#include "base/TypeTag.h"
#include "base/Units.h"
#include "physics/PhysicsObject.h"
#include "render/MeshSceneObject.h"
#include "world/SimpleRotationFan.h"
#include "world/WindWheel.h"

namespace {

glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }

void expectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectMatrixNear(const glm::mat4& actual, const glm::mat4& expected) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(actual[c][r], expected[c][r], 1e-3f) << "column " << c << " row " << r;
}

glm::mat4 bodyMatrix(PhysicsObject* object) {
  glm::mat4 m;
  object->getCollisionObject()->getWorldTransform().getOpenGLMatrix(&m[0][0]);
  return m;
}

using AnimatedNodesGLTest = physicstest::PhysicsWorldGLTest;

TEST_F(AnimatedNodesGLTest, TheFanTurnsAQuarterInOneSecondWhateverTheFrameRate) {
  for (int frameCount : {10, 1000}) {
    SCOPED_TRACE(frameCount);
    // Placed the way the track places it: the fan node itself is never translated, its parent is.
    auto parent = std::make_unique<SceneNode>(glm::mat4(1.0f));
    auto* fan = new SimpleRotationFan();
    parent->addChildNode(fan);
    const glm::vec3 place(5, 16, 30);
    parent->translate(place);

    ASSERT_EQ(fan->getPhysicsObjects().size(), 4u);
    PhysicsObject* bar = fan->getPhysicsObjects()[1];  // (4, 0, 0), half extents (4, 2, 0.5)
    expectNear(bar->getPosition(), place + glm::vec3(4, 0, 0));
    for (PhysicsObject* blade : fan->getPhysicsObjects()) {
      EXPECT_EQ(blade->getTypeTag(), TypeTag::FanBlade);
      EXPECT_EQ(blade->getKind(), Static);
      EXPECT_TRUE(blade->getCollisionObject()->isStaticObject());
    }

    const float dt = 1.0f / static_cast<float>(frameCount);
    for (int frame = 0; frame < frameCount; ++frame) {
      step(dt);
      parent->update(dt);
    }
    // A quarter turn about z through the fan's placed position: +x goes to +y.
    expectNear(bar->getPosition(), place + glm::vec3(0, 4, 0), 2e-3f);
    expectMatrixNear(fan->rotationPart,
                     glm::rotate(glm::mat4(1.0f), 90.0f * kDegreesToRadians, glm::vec3(0, 0, 1)));
    const glm::vec3 barLongAxis = glm::vec3(bodyMatrix(bar) * glm::vec4(1, 0, 0, 0));
    expectNear(barLongAxis, glm::vec3(0, 1, 0), 2e-3f);
    // Its drawable goes with it.
    expectNear(glm::vec3(bar->drawable->modelMatrix[3]), place + glm::vec3(0, 4, 0), 2e-3f);
  }
}

TEST_F(AnimatedNodesGLTest, TheWindWheelsRotorTurnsBackwardsAboutItsXAxisWhileThePoleStandsStill) {
  auto* wheel = new WindWheel();
  std::unique_ptr<SceneNode> piece = std::make_unique<SceneNode>(glm::mat4(1.0f));
  piece->addChildNode(wheel);
  wheel->translate(glm::vec3(-60, 0, 100));

  ASSERT_EQ(wheel->getPhysicsObjects().size(), 1u);
  PhysicsObject* pole = wheel->getPhysicsObjects()[0];
  EXPECT_EQ(pole->getKind(), Static);
  ASSERT_EQ(pole->shape->getShapeType(), CYLINDER_SHAPE_PROXYTYPE);
  expectNear(toGlm(static_cast<btCylinderShape*>(pole->shape)->getHalfExtentsWithMargin()),
             glm::vec3(2, 80, 2));
  ASSERT_EQ(wheel->getChildNodes().size(), 1u);
  EXPECT_EQ(wheel->getChildNodes()[0], wheel->rotor);
  EXPECT_EQ(wheel->rotor->getObjects().size(), 3u);

  const glm::mat4 poleBody = bodyMatrix(pole);
  const glm::mat4 poleDrawn = pole->drawable->modelMatrix;
  const glm::mat4 wheelMatrix = wheel->modelMatrix;
  const glm::mat4 bladeMatrix = wheel->rotor->getObjects()[0]->modelMatrix;
  expectNear(glm::vec3(poleBody[3]), glm::vec3(-60, 0, 100));
  // The wheel's quarter turn about y also turned the pole body.
  expectNear(glm::vec3(poleBody * glm::vec4(1, 0, 0, 0)), glm::vec3(0, 0, -1));

  for (int frame = 0; frame < 60; ++frame) {
    step(1.0f / 60.0f);
    piece->update(1.0f / 60.0f);
    if (frame == 29) {
      expectMatrixNear(wheel->rotor->rotationPart,
                       glm::rotate(glm::mat4(1.0f), -45.0f * kDegreesToRadians, glm::vec3(1, 0, 0)));
    }
  }
  expectMatrixNear(bodyMatrix(pole), poleBody);
  expectMatrixNear(pole->drawable->modelMatrix, poleDrawn);
  expectMatrixNear(wheel->modelMatrix, wheelMatrix);
  // The rotor turned by -90 degrees about its own x axis at its own origin; its blades keep
  // their own matrices and turn through the rotor's at draw time.
  expectMatrixNear(wheel->rotor->modelMatrix,
                   glm::translate(glm::mat4(1.0f), glm::vec3(3, -80, 0)) *
                       glm::rotate(glm::mat4(1.0f), -90.0f * kDegreesToRadians, glm::vec3(1, 0, 0)));
  expectMatrixNear(wheel->rotor->getObjects()[0]->modelMatrix, bladeMatrix);
}

}  // namespace
