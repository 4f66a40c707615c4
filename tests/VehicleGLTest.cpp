// The player's vehicle on a real dynamics world, driven through the input seam exactly as a
// player drives it: the key rules of one frame (engine, brakes, steering and its rate, decay and
// limits, lean), the ship model and the camera follow, and real driving on a flat floor and into
// walls at speeds the boost reaches.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <set>

#include "PhysicsTestWorld.h"
#include "RenderFixtures.h"
#include "base/Controls.h"
#include "base/Input.h"
#include "base/TypeTag.h"
#include "base/Units.h"
#include "physics/Props.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "render/MeshSceneObject.h"
#include "support/ScriptedInput.h"

namespace {

using physicstest::kSubstep;

glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
glm::mat4 rotation(float degrees, glm::vec3 axis) {
  return glm::rotate(glm::mat4(1.0f), degrees * kDegreesToRadians, axis);
}
glm::mat4 translation(glm::vec3 offset) { return glm::translate(glm::mat4(1.0f), offset); }

void expectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectMatrixNear(const glm::mat4& actual, const glm::mat4& expected, float tolerance = 1e-4f) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "column " << c << " row " << r;
}

class VehicleGLTest : public physicstest::PhysicsWorldGLTest {
 protected:
  void SetUp() override {
    PhysicsWorldGLTest::SetUp();
    // A fatal failure in the base SetUp ends only that function, so without this return the lines
    // below would go on with a world that may not exist.
    if (HasFatalFailure()) return;
    setInputSource(&keys);
    camera = std::make_unique<Camera>(glm::perspective(55.0f, 4.0f / 3.0f, 0.1f, 500.0f));
    activeCamera = camera.get();
    vehicle = std::make_unique<Vehicle>(world->dynamicsWorld);
  }
  void TearDown() override {
    // The vehicle's destructor takes the chassis and the action out of the dynamics world, so it
    // has to run before the base class tears that world down.
    vehicle.reset();
    activeCamera = nullptr;
    // The scripted keys are a member and go away with the fixture; the global input source must
    // not keep pointing at them.
    setInputSource(&glfwInputSource());
    PhysicsWorldGLTest::TearDown();
  }

  // Puts the chassis at `origin`, turned by `degrees` about y, at rest, everywhere Bullet keeps
  // its pose.
  void place(glm::vec3 origin, float degrees = 0.0f) {
    const btTransform pose(btQuaternion(btVector3(0, 1, 0), degrees * kDegreesToRadians),
                           btVector3(origin.x, origin.y, origin.z));
    btRigidBody* body = vehicle->getChassisBody();
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    vehicle->motionState->setWorldTransform(pose);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
  }
  // Makes the vehicle read `kmh` as its speed along the chassis's forward axis in its next update.
  void setSpeed(float kmh) {
    btRigidBody* body = vehicle->getChassisBody();
    // Column 2 of the basis is the chassis's own z axis in world space, and dividing by 3.6 turns
    // km/h into m/s: 955 becomes about 265.3. A negative speed makes the vehicle roll backwards.
    body->setLinearVelocity(body->getWorldTransform().getBasis().getColumn(2) * (kmh / 3.6f));
    // The raycast vehicle works out its current speed in updateVehicle, not when the body's
    // velocity changes. Calling it directly refreshes that figure without a world step, in which
    // gravity and contacts would alter the motion.
    vehicle->raycastVehicle->updateVehicle(kSubstep);
  }
  // One race frame: step the world, then the vehicle.
  void frame(float seconds) {
    // The vehicle's update reads the pose this step left. The engine force, brake and steering it
    // sets act on the body in the step of the next frame.
    step(seconds);
    vehicle->update(seconds);
  }
  // A static box whose top face is y = 0, 800 wide and long along z.
  void addFloor() { addBox(3, btVector3(400, 1, 1500), btVector3(0, -1, 1000), 0.0f); }
  float speedKmh() { return vehicle->getChassisBody()->getLinearVelocity().length() * 3.6f; }

  testsupport::ScriptedInput keys;
  std::unique_ptr<Camera> camera;
  std::unique_ptr<Vehicle> vehicle;
};

TEST_F(VehicleGLTest, IsBuiltWithTheChassisAndWheelsOfTheShip) {
  EXPECT_EQ(vehicle->getTypeTag(), TypeTag::Vehicle);
  EXPECT_EQ(vehicle->cameraMode, DetachedCamera);
  btRigidBody* body = vehicle->getChassisBody();
  EXPECT_EQ(body->getUserPointer(), static_cast<tavo::Scene::SceneObject*>(vehicle.get()));
  EXPECT_FLOAT_EQ(body->getInvMass(), 1.0f / 2000.0f);
  // Bullet puts bodies that hardly move to sleep, and a parked ship that slept would not answer
  // the keys.
  EXPECT_EQ(body->getActivationState(), DISABLE_DEACTIVATION);
  expectNear(vehicle->getPosition(), glm::vec3(0, 5, 0));
  expectNear(toGlm(vehicle->chassisBox->getHalfExtentsWithMargin()), glm::vec3(2.5f, 0.5f, 5.0f));
  ASSERT_EQ(vehicle->chassisShape->getNumChildShapes(), 1);
  // The box centre is 1 above the chassis origin and its half height is 0.5, so the underside is
  // 0.5 above the origin. That is why the ship rests with its origin at y = -0.5 on a floor at 0.
  expectNear(toGlm(vehicle->chassisShape->getChildTransform(0).getOrigin()), glm::vec3(0, 1, 0));
  EXPECT_EQ(vehicle->drawable->color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));

  // Forward is +z and left is +x, so the order is front left, front right, rear right, rear left.
  // The steering test relies on wheels 0 and 1 being the front pair.
  const glm::vec3 connections[4] = {
      {0.91f, 1.2f, 1.5f}, {-0.91f, 1.2f, 1.5f}, {-0.91f, 1.2f, -1.5f}, {0.91f, 1.2f, -1.5f}};
  ASSERT_EQ(vehicle->raycastVehicle->getNumWheels(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const btWheelInfo& wheel = vehicle->raycastVehicle->getWheelInfo(i);
    expectNear(toGlm(wheel.m_chassisConnectionPointCS), connections[i]);
    EXPECT_EQ(wheel.m_bIsFrontWheel, i < 2);
    EXPECT_FLOAT_EQ(wheel.m_suspensionRestLength1, 0.6f);
    EXPECT_FLOAT_EQ(wheel.m_wheelsRadius, 0.5f);
    EXPECT_FLOAT_EQ(wheel.m_suspensionStiffness, 1.0f);
    EXPECT_FLOAT_EQ(wheel.m_wheelsDampingRelaxation, 0.1f);
    EXPECT_FLOAT_EQ(wheel.m_wheelsDampingCompression, 4.4f);
    EXPECT_FLOAT_EQ(wheel.m_frictionSlip, 1000.0f);
    EXPECT_FLOAT_EQ(wheel.m_rollInfluence, 0.1f);
    EXPECT_FLOAT_EQ(wheel.m_maxSuspensionTravelCm, 500.0f);
    EXPECT_FLOAT_EQ(wheel.m_maxSuspensionForce, 6000.0f);
  }
  // The wheels are rays cast by the vehicle, not bodies, so the chassis is the only object in the
  // world.
  EXPECT_EQ(world->dynamicsWorld->getNumCollisionObjects(), 1);
}

// One vehicle goes through the cases in turn, so each update has to set force and brake afresh:
// the brake of the Down case must be gone in the boost case. The boost replaces the normal force
// and is not added to it, so Up with the boost gives 50000 and not 60000.
TEST_F(VehicleGLTest, EngineAndBrakesFollowUpDownAndTheBoostOnAllFourWheels) {
  const struct {
    const char* name;
    std::set<int> held;
    bool boost;
    float force, brake;
  } cases[] = {
      {"nothing", {}, false, 0.0f, 0.0f},
      {"Up", {GLFW_KEY_UP}, false, 10000.0f, 0.0f},
      {"Down", {GLFW_KEY_DOWN}, false, 0.0f, 500.0f},
      {"boost", {}, true, 50000.0f, 0.0f},
      {"boost with Up and Down", {GLFW_KEY_UP, GLFW_KEY_DOWN}, true, 50000.0f, 500.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keys.keys = c.held;
    vehicle->boostActive = c.boost;
    vehicle->update(kSubstep);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(vehicle->raycastVehicle->getWheelInfo(i).m_engineForce, c.force) << "wheel " << i;
      EXPECT_FLOAT_EQ(vehicle->raycastVehicle->getWheelInfo(i).m_brake, c.brake) << "wheel " << i;
    }
  }
}

// The rate is 0.05 at 10 km/h and reaches 0 at 1900; 955 lies halfway between and gives half,
// 0.025. At 2000 a tiny positive rate is left, so Left still steers left there.
TEST_F(VehicleGLTest, TheSteeringRateFallsWithSpeed) {
  const struct {
    // The tolerance at 2000 km/h has to be well below the rate itself, or a rate of 0 would pass
    // as well.
    float kmh, rate, tolerance;
  } cases[] = {
      {-300.0f, 0.05f, 1e-6f},  // rolling backwards
      {5.0f, 0.05f, 1e-6f},    {10.0f, 0.05f, 1e-6f},        {955.0f, 0.025f, 1e-5f},
      {1900.0f, 0.0f, 1e-7f},  {2000.0f, 0.0000001f, 1e-9f},
  };
  keys.keys = {GLFW_KEY_LEFT};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kmh);
    setSpeed(c.kmh);
    vehicle->steering = 0.0f;
    vehicle->update(1.0f);  // from straight ahead one second of Left adds the rate itself
    EXPECT_NEAR(vehicle->steering, c.rate, c.tolerance);
    EXPECT_FLOAT_EQ(vehicle->raycastVehicle->getSteeringValue(0), vehicle->steering);
    EXPECT_FLOAT_EQ(vehicle->raycastVehicle->getSteeringValue(1), vehicle->steering);
    EXPECT_FLOAT_EQ(vehicle->raycastVehicle->getSteeringValue(2), 0.0f);
  }
}

TEST_F(VehicleGLTest, SteeringKeysLimitsAndDecayInOneFrame) {
  const float r = 0.05f;  // at rest
  // What is left of the steering after one frame of 1/60 s without a key, about 0.867. The share
  // lost is 8 * dt, so 1/8 s takes all of it. A longer frame must stop at 0: for 2 s the bare
  // factor would be -15 and throw -0.05 to 0.75.
  const float k60 = 1.0f - 8.0f / 60.0f;
  const struct {
    const char* name;
    std::set<int> held;
    // The limit is tested against the angle at the start of the frame, so 0.0599 still takes a
    // full step to about 0.06073, while 0.0605 is held. Steering against the current turn gets
    // both the step and the decay: -0.03 becomes about -0.02917, then about -0.02528.
    float start, dt, expected;
  } cases[] = {
      {"no key decays", {}, 0.04f, 1.0f / 60.0f, 0.04f * k60},
      {"a frame of 1/8 s returns to straight", {}, 0.04f, 0.125f, 0.0f},
      {"a longer frame too", {}, -0.05f, 2.0f, 0.0f},
      {"Left from straight", {GLFW_KEY_LEFT}, 0.0f, 1.0f / 60.0f, r / 60.0f},
      {"Left below the limit may pass it", {GLFW_KEY_LEFT}, 0.0599f, 1.0f / 60.0f, 0.0599f + r / 60.0f},
      {"Left at the limit holds, no decay", {GLFW_KEY_LEFT}, 0.0605f, 1.0f / 60.0f, 0.0605f},
      {"Right at the limit holds", {GLFW_KEY_RIGHT}, -0.06f, 1.0f / 60.0f, -0.06f},
      {"Right below the limit may pass it", {GLFW_KEY_RIGHT}, -0.0599f, 1.0f / 60.0f, -0.0599f - r / 60.0f},
      {"Left against a right turn", {GLFW_KEY_LEFT}, -0.03f, 1.0f / 60.0f, (-0.03f + r / 60.0f) * k60},
      {"Right against a left turn", {GLFW_KEY_RIGHT}, 0.03f, 1.0f / 60.0f, (0.03f - r / 60.0f) * k60},
      {"both keys: right wins", {GLFW_KEY_LEFT, GLFW_KEY_RIGHT}, 0.0f, 1.0f / 60.0f, -r / 60.0f},
      {"both keys at the left limit hold", {GLFW_KEY_LEFT, GLFW_KEY_RIGHT}, 0.06f, 1.0f / 60.0f, 0.06f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keys.keys = c.held;
    vehicle->steering = c.start;
    vehicle->update(c.dt);
    EXPECT_NEAR(vehicle->steering, c.expected, 1e-7f);
  }

  // Holding Left from straight ahead for a second at 60 fps reaches about 0.05 and stops growing
  // once a frame starts at 0.06 or more.
  keys.keys = {GLFW_KEY_LEFT};
  vehicle->steering = 0.0f;
  for (int i = 0; i < 60; ++i) vehicle->update(1.0f / 60.0f);
  EXPECT_NEAR(vehicle->steering, 0.05f, 1e-4f);
  // About 12 of these frames still add to the angle; from 0.06 on it holds, so it ends less than
  // one step beyond the limit.
  for (int i = 0; i < 60; ++i) vehicle->update(1.0f / 60.0f);
  EXPECT_GE(vehicle->steering, 0.06f);
  EXPECT_LT(vehicle->steering, 0.06f + r / 60.0f);
}

TEST_F(VehicleGLTest, SteeringSensitivityScalesTheRateAndLeavesTheLimits) {
  const float r = 0.05f;  // at rest, at 100 %
  for (const int percent : {50, 100, 150}) {
    SCOPED_TRACE(percent);
    Controls bindings;
    bindings.steeringSensitivity = percent;
    // useControls hands back the bindings in force before. They are put back at the end of the
    // pass, because the new ones are local to it and must not stay in use after they are gone.
    const Controls* before = useControls(&bindings);
    keys.keys = {GLFW_KEY_LEFT};
    vehicle->steering = 0.0f;
    vehicle->update(1.0f / 60.0f);
    EXPECT_NEAR(vehicle->steering, r * static_cast<float>(percent) / 100.0f / 60.0f, 1e-7f);
    // Held long, it stops where it always stops: the first frame that starts at the limit.
    for (int i = 0; i < 600; ++i) vehicle->update(1.0f / 60.0f);
    EXPECT_GE(vehicle->steering, vehicle->maxSteering);
    // The largest step is the one at 150 %, 1.5 * r / 60 = 0.00125, so this bound fits all three
    // percentages.
    EXPECT_LT(vehicle->steering, vehicle->maxSteering + 1.5f * r / 60.0f);
    keys.keys = {GLFW_KEY_RIGHT};
    for (int i = 0; i < 1200; ++i) vehicle->update(1.0f / 60.0f);
    EXPECT_LE(vehicle->steering, vehicle->minSteering);
    EXPECT_GT(vehicle->steering, vehicle->minSteering - 1.5f * r / 60.0f);
    useControls(before);
  }
}

TEST_F(VehicleGLTest, TheShipAndTheFollowingCameraLeanWithTheSteeringAndJK) {
  place(glm::vec3(10, 2, 30), 90.0f);
  vehicle->useChaseCamera();
  const glm::mat4 chassis = translation(glm::vec3(10, 2, 30)) * rotation(90.0f, glm::vec3(0, 1, 0));
  // Read from the right, the camera's own origin goes to (0, -4, 10), to (0, -4, -10) by the half
  // turn about y, to (0, 4, -10) by the one about z, and to (-10, 4, 0) by the heading. That is 4
  // above the ship and 10 behind it, as it faces +x.
  const glm::mat4 follow = rotation(90.0f, glm::vec3(0, 1, 0)) * rotation(180.0f, glm::vec3(0, 0, 1)) *
                           rotation(180.0f, glm::vec3(0, 1, 0)) * translation(glm::vec3(0, -4, 10));
  const struct {
    const char* name;
    std::set<int> held;
    float roll;
  } cases[] = {
      {"steering alone", {}, 30.0f},
      {"J adds", {GLFW_KEY_J}, 30.0f + 0.5f},
      {"K takes", {GLFW_KEY_K}, 30.0f - 0.5f},
  };
  const float dt = 0.005f;
  // The K case runs straight after J and still expects 29.5, so the lean is worked out from the
  // steering in each update and does not build up.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keys.keys = c.held;
    // A share of 8 * 0.005 = 0.04 is lost in the frame, so the angle starts at 0.03125. The lean
    // in degrees is 1000 times the steering: 0.03 gives 30.
    vehicle->steering = 0.03f / (1.0f - 8.0f * dt);  // decays to 0.03 in this frame
    vehicle->update(dt);
    ASSERT_NEAR(vehicle->steering, 0.03f, 1e-7f);
    EXPECT_NEAR(vehicle->roll, c.roll, 1e-3f);
    // The model's nose points along its own -z, so a half turn about y sets it on the chassis's
    // +z. The lean stands rightmost and acts about the model's own long axis.
    expectMatrixNear(vehicle->drawable->modelMatrix,
                     chassis * rotation(180.0f, glm::vec3(0, 1, 0)) * rotation(c.roll, glm::vec3(0, 0, 1)));
    expectMatrixNear(camera->rotationPart, follow * rotation(c.roll, glm::vec3(0, 0, 1)));
  }
}

TEST_F(VehicleGLTest, TheCameraFollowsAboveAndBehindLookingAlongTheChassis) {
  const struct {
    const char* name;
    VehicleCameraMode (Vehicle::*use)();
    float up, back;
  } cases[] = {
      {"chase", &Vehicle::useChaseCamera, 4.0f, 10.0f},
      {"close", &Vehicle::useCloseCamera, 1.0f, 1.0f},
  };
  tavo::Scene::SceneObject sky;
  camera->skyBox = &sky;
  for (const auto& c : cases) {
    for (float heading : {0.0f, 90.0f, -135.0f}) {
      SCOPED_TRACE(std::string(c.name) + " heading " + std::to_string(heading));
      EXPECT_EQ(((*vehicle).*c.use)(), vehicle->cameraMode);
      place(glm::vec3(-20, 3, 50), heading);
      vehicle->update(0.0f);
      const glm::mat4 turn = rotation(heading, glm::vec3(0, 1, 0));
      const glm::vec3 forward = glm::vec3(turn * glm::vec4(0, 0, 1, 0));
      // For the chase camera at heading 90, forward is (1, 0, 0), which gives (-20, 3, 50) + (0,
      // 4, 0) - (10, 0, 0) = (-30, 7, 50).
      expectNear(camera->getPosition(), glm::vec3(-20, 3, 50) + glm::vec3(0, c.up, 0) - c.back * forward);
      expectNear(glm::vec3(camera->worldMatrix * glm::vec4(0, 0, -1, 0)), forward);
      expectMatrixNear(camera->worldMatrix, camera->translationPart * camera->rotationPart);
      // The sky box sits on the camera, turned once more by the chassis's turn.
      expectMatrixNear(sky.modelMatrix, camera->worldMatrix * turn);
    }
  }
  // The sky object is local while the camera lives on in the fixture, so the pointer has to be
  // cleared before the object goes.
  camera->skyBox = nullptr;
}

TEST_F(VehicleGLTest, TheDetachedCameraStaysWhereTheLastFollowLeftItAndOLooksBack) {
  vehicle->useChaseCamera();
  place(glm::vec3(0, 1, 0));
  vehicle->update(kSubstep);
  const glm::mat4 left = camera->worldMatrix;

  EXPECT_EQ(vehicle->useDetachedCamera(), DetachedCamera);
  place(glm::vec3(30, 1, 200), 45.0f);
  vehicle->steering = 0.03f;  // the ship leans, the detached camera does not
  vehicle->update(kSubstep);
  // One frame of decay takes 0.03 to about 0.026, a lean of some 26 degrees.
  EXPECT_GT(vehicle->roll, 20.0f);
  expectMatrixNear(camera->worldMatrix, left);

  keys.keys = {GLFW_KEY_O};
  vehicle->update(kSubstep);
  expectMatrixNear(camera->worldMatrix, left * rotation(180.0f, glm::vec3(0, 1, 0)));
}

TEST_F(VehicleGLTest, BoostParticlesSitBehindTheShipAlongTheCameraView) {
  tavo::Scene::SceneObject particles;
  vehicle->boostParticles = &particles;
  place(glm::vec3(5, 1, 40), 90.0f);
  // The camera as the previous frame left it: looking along +x.
  camera->resetRotation();
  camera->rotate(-90.0f, glm::vec3(0, 1, 0));
  // No follow mode has been chosen, so this update leaves the camera's turn as set here.
  vehicle->update(kSubstep);
  const glm::mat4 chassis = translation(glm::vec3(5, 1, 40)) * rotation(90.0f, glm::vec3(0, 1, 0));
  // Being leftmost, the shift is in world axes: 6.5 against the view direction +x, which takes the
  // particles from x = 5 to -1.5. The scale and the turn about x act first, in the particles' own
  // space.
  expectMatrixNear(particles.modelMatrix, translation(glm::vec3(-6.5f, 0, 0)) * chassis *
                                              rotation(270.0f, glm::vec3(1, 0, 0)) *
                                              glm::scale(glm::mat4(1.0f), glm::vec3(0.12f)));
}

TEST_F(VehicleGLTest, OnAFlatFloorItRestsWithoutKeysAndDrivesForwardAlongZWithUp) {
  addFloor();
  // Settle, then two seconds with no key.
  for (int i = 0; i < 60; ++i) frame(1.0f / 60.0f);
  const glm::vec3 rest = vehicle->getPosition();
  // The box carries the chassis: its bottom (0.5 above the origin) on the floor's top face.
  EXPECT_NEAR(rest.y, -0.5f, 0.05f);
  for (int i = 0; i < 120; ++i) frame(1.0f / 60.0f);
  expectNear(vehicle->getPosition(), rest, 0.02f);

  keys.keys = {GLFW_KEY_UP};
  for (int i = 0; i < 180; ++i) {
    frame(1.0f / 60.0f);
    // The assertion ends the test at once, so the message names the frame in which the height
    // first went wrong.
    ASSERT_NEAR(vehicle->getPosition().y, -0.5f, 0.1f) << "frame " << i;
  }
  const glm::vec3 moved = vehicle->getPosition() - rest;
  EXPECT_GT(moved.z, 40.0f);
  EXPECT_NEAR(moved.x, 0.0f, 0.1f);
  // About 55 km/h more every second.
  EXPECT_NEAR(vehicle->raycastVehicle->getCurrentSpeedKmHour(), 165.0f, 25.0f);
  // The ship model is where the chassis is, nose along +z (the model is turned by a half turn).
  expectNear(glm::vec3(vehicle->drawable->modelMatrix[3]), vehicle->getPosition());
  expectNear(glm::vec3(vehicle->drawable->modelMatrix * glm::vec4(0, 0, -1, 0)), glm::vec3(0, 0, 1), 0.01f);
}

// At 2500 km/h the ship covers about 11.6 in one frame of 1/60 s, several times the wall's
// thickness of 2. Comparing positions at the ends of frames alone could miss the wall altogether.
TEST_F(VehicleGLTest, AtBoostSpeedsTheChassisStopsAtWallsInsteadOfPassingThem) {
  addFloor();
  // A wall 2 thick across the road, and a border made of bare triangles, the way the curves'
  // borders collide.
  btTriangleMesh triangles;
  // The two triangles form a sheet 800 wide from y = -1 to 14 with no thickness at all. Placed at
  // z = wallFace, it matches the near face of the box wall.
  triangles.addTriangle(btVector3(-400, -1, 0), btVector3(400, -1, 0), btVector3(400, 14, 0));
  triangles.addTriangle(btVector3(-400, -1, 0), btVector3(400, 14, 0), btVector3(-400, 14, 0));
  btBvhTriangleMeshShape border(&triangles, true);
  tavo::Scene::SceneObject borderObject;
  btRigidBody borderBody(0.0f, nullptr, &border);
  borderBody.setUserPointer(&borderObject);

  const struct {
    const char* name;
    float kmh;
    float heading;
    bool triangles;
  } cases[] = {
      {"head-on into a wall at 2500 km/h", 2500.0f, 0.0f, false},
      {"at an angle into a wall at 2500 km/h", 2500.0f, 30.0f, false},
      {"head-on into a border at 2500 km/h", 2500.0f, 0.0f, true},
      {"at an angle into a border at 3000 km/h", 3000.0f, -20.0f, true},
  };
  const float wallFace = 300.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    physicstest::TaggedBody* wall = nullptr;
    if (c.triangles) {
      borderBody.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, wallFace)));
      world->dynamicsWorld->addRigidBody(&borderBody);
    } else {
      wall = addBox(4, btVector3(400, 7.5f, 1), btVector3(0, 6.5f, wallFace + 1), 0.0f);
    }
    place(glm::vec3(0, -0.5f, 0), c.heading);
    for (int i = 0; i < 30; ++i) frame(1.0f / 60.0f);
    btRigidBody* body = vehicle->getChassisBody();
    body->setLinearVelocity(body->getWorldTransform().getBasis().getColumn(2) * (c.kmh / 3.6f));

    float furthest = -1e9f;
    for (int i = 0; i < 90; ++i) {
      frame(1.0f / 60.0f);
      // The furthest point counts, so a ship that passes the wall and is pushed back still fails.
      furthest = std::max(furthest, body->getWorldTransform().getOrigin().z());
    }
    // The chassis origin never gets past the wall's face (the box reaches 5 ahead of it).
    EXPECT_LT(furthest, wallFace) << "the chassis passed the wall";
    EXPECT_LT(vehicle->getPosition().z, wallFace);
    EXPECT_GT(vehicle->getPosition().y, -5.0f) << "the chassis fell off the world";

    if (c.triangles) {
      world->dynamicsWorld->removeRigidBody(&borderBody);
    } else {
      // The body leaves the world first: pop_back then frees the wall, the last one added, and the
      // world would otherwise be left with a pointer to it.
      world->dynamicsWorld->removeRigidBody(wall->body.get());
      bodies.pop_back();
    }
  }
}

TEST_F(VehicleGLTest, DestroyingTheVehicleTakesItsChassisAndActionOutOfTheWorld) {
  addFloor();
  for (int i = 0; i < 10; ++i) frame(1.0f / 60.0f);
  const int before = world->dynamicsWorld->getNumCollisionObjects();
  vehicle.reset();
  EXPECT_EQ(world->dynamicsWorld->getNumCollisionObjects(), before - 1);
  // The world steps on without the freed chassis or action.
  for (int i = 0; i < 10; ++i) step(1.0f / 60.0f);
}

TEST_F(VehicleGLTest, OnScreenTheShipStandsUprightBelowAndAheadOfTheChaseCamera) {
  // A dark red floor, the ship driven a second along it, drawn with the race's projection.
  auto floor = std::make_unique<ColoredCube>(glm::vec3(0, -1, 300), glm::vec3(60, 1, 400),
                                             glm::vec3(0.6f, 0.05f, 0.05f), Static);
  vehicle->useChaseCamera();
  keys.keys = {GLFW_KEY_UP};
  for (int i = 0; i < 90; ++i) frame(1.0f / 60.0f);

  const int width = 320, height = 240;
  camera->projectionMatrix = glm::perspective(55.0f, static_cast<float>(width) / height, 0.1f, 500.0f);
  renderfixtures::OffscreenTarget target(width, height);
  ASSERT_TRUE(target.complete());
  glEnable(GL_DEPTH_TEST);
  target.clear(0.3f, 0.5f, 0.9f);
  floor->draw();
  vehicle->draw();
  const std::vector<renderfixtures::Rgb> pixels = target.pixels();
  glDisable(GL_DEPTH_TEST);
  if (const char* dir = std::getenv("VORTRACK_SHOT_DIR"))
    renderfixtures::writePng(std::string(dir) + "/ship-chase.png", width, height, pixels);

  const auto isSky = [](const renderfixtures::Rgb& p) {
    // The clear colour 0.3, 0.5, 0.9 comes to 76.5, 127.5, 229.5 in 8 bits; the slack of 2 covers
    // rounding either way.
    return std::abs(p[0] - 77) <= 2 && std::abs(p[1] - 128) <= 2 && std::abs(p[2] - 230) <= 2;
  };
  const auto isFloor = [](const renderfixtures::Rgb& p) {
    return p[0] > 2 * p[1] + 10 && p[0] > 2 * p[2] + 10;
  };
  const auto isShip = [&](const renderfixtures::Rgb& p) {
    return !isSky(p) && std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12 && p[0] > 20;
  };
  // Upright: sky across the top row, floor across the bottom row.
  for (int x = 0; x < width; ++x) {
    EXPECT_TRUE(isSky(pixels[static_cast<size_t>(x)])) << "top row, x " << x;
    EXPECT_TRUE(isFloor(pixels[static_cast<size_t>((height - 1) * width + x)])) << "bottom row, x " << x;
  }
  // The ship: in the middle, below the centre of the picture (the camera is above it).
  double sumX = 0, sumY = 0;
  int count = 0, top = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (isShip(pixels[static_cast<size_t>(y * width + x)])) {
        sumX += x;
        sumY += y;
        ++count;
        top = std::min(top, y);
      }
  // More than 768 of the 76800 pixels must be ship. As this ends the test on failure, it also
  // keeps the averages below from dividing by zero.
  ASSERT_GT(count, width * height / 100) << "no ship on screen";
  EXPECT_NEAR(sumX / count, width / 2.0, width * 0.1);
  // Rows count downwards, so a larger mean is lower in the picture: below row 120 here, with the
  // topmost ship pixel still under row 80.
  EXPECT_GT(sumY / count, height / 2.0);
  EXPECT_GT(top, height / 3);
}

}  // namespace
