// Real driving on generated pieces: the vehicle, driven through the input seam in fixed steps of
// 1/60 s, follows the middle of the road through a left and then a right curve and leaves each
// at its exit; on a straight the walls keep it on the road.
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <set>
#include <vector>

#include "PhysicsTestWorld.h"
#include "base/Input.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "scene/SceneNode.h"
#include "world/GameWorld.h"
#include "world/Mapgenerator.h"
#include "world/Portal.h"
#include "world/WindWheel.h"

namespace {

using physicstest::kSubstep;

class ScriptedKeys : public InputSource {
 public:
  double now() override { return 0.0; }
  bool isKeyDown(int key) override { return keys.count(key) > 0; }
  void pollEvents() override {}
  std::set<int> keys;
};

glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }

class TrackDrivingGLTest : public physicstest::PhysicsWorldGLTest {
 protected:
  void SetUp() override {
    PhysicsWorldGLTest::SetUp();
    if (HasFatalFailure()) return;
    createWorlds();
    setInputSource(&keys);
    camera = std::make_unique<Camera>(glm::perspective(55.0f, 4.0f / 3.0f, 0.1f, 500.0f));
    activeCamera = camera.get();
    vehicle = std::make_unique<Vehicle>(world->dynamicsWorld);
  }
  void TearDown() override {
    generator.reset();
    vehicle.reset();
    pieces.clear();
    activeCamera = nullptr;
    setInputSource(&glfwInputSource());
    PhysicsWorldGLTest::TearDown();
  }
  // A piece made by the generator's own placement, without its obstacles (apes and cubes stand
  // where they fall; this is about the road).
  SceneNode* piece(void (Mapgenerator::*add)(SceneNode*)) {
    auto* node = new SceneNode(glm::mat4(1.0f));
    (generator.get()->*add)(node);
    return clearObstacles(node);
  }
  SceneNode* straight() {
    auto* node = new SceneNode(glm::mat4(1.0f));
    generator->addStraight(node, false);
    return clearObstacles(node);
  }
  SceneNode* clearObstacles(SceneNode* node) {
    std::vector<SceneNode*> obstacles;
    for (SceneNode* child : node->childNodes) {
      const bool furniture = dynamic_cast<WindWheel*>(child) || dynamic_cast<Portal*>(child) ||
                             (!child->childNodes.empty() && dynamic_cast<WindWheel*>(child->childNodes[0]));
      if (!furniture) obstacles.push_back(child);
    }
    for (SceneNode* obstacle : obstacles) node->deleteChildNode(obstacle);
    pieces.emplace_back(node);
    return node;
  }
  void place(glm::vec3 origin, float degrees) {
    const btTransform pose(btQuaternion(btVector3(0, 1, 0), glm::radians(degrees)),
                           btVector3(origin.x, origin.y, origin.z));
    btRigidBody* body = vehicle->getChassisBody();
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    vehicle->motionState->setWorldTransform(pose);
  }
  glm::vec3 forward() {
    return toGlm(vehicle->getChassisBody()->getWorldTransform().getBasis().getColumn(2));
  }
  float speedKmh() { return vehicle->getChassisBody()->getLinearVelocity().length() * 3.6f; }
  // Distance from `from` along `direction` to the first street body (borders, walls), 100 at most.
  float distanceToStreet(glm::vec3 from, glm::vec3 direction) {
    const btVector3 a(from.x, from.y, from.z);
    const btVector3 b = a + 100.0f * btVector3(direction.x, direction.y, direction.z);
    btCollisionWorld::ClosestRayResultCallback ray(a, b);
    ray.m_collisionFilterMask = btBroadphaseProxy::StaticFilter;
    world->dynamicsWorld->rayTest(a, b, ray);
    return ray.hasHit() ? 100.0f * ray.m_closestHitFraction : 100.0f;
  }
  // One frame of a driver who keeps about 100 km/h and steers for the middle of the road 25
  // ahead, found by looking left and right as a driver would. Returns the smaller of the two
  // side distances at the ship itself.
  float driveFrame() {
    const glm::vec3 p = vehicle->getPosition();
    glm::vec3 h = forward();
    h.y = 0.0f;
    h = glm::normalize(h);
    const glm::vec3 left(h.z, 0.0f, -h.x);
    const glm::vec3 eye(p.x, 3.0f, p.z);
    const glm::vec3 ahead = eye + 25.0f * h;
    const float aheadLeft = distanceToStreet(ahead, left), aheadRight = distanceToStreet(ahead, -left);
    const glm::vec3 target = ahead + left * (0.5f * (aheadLeft - aheadRight));
    const glm::vec3 toTarget = target - eye;
    // Pure pursuit: curvature 2 sin(a) / d; a steering of 0.0068 follows a radius of 440.
    const float lateral = glm::dot(toTarget, left), d = glm::length(toTarget);
    const float wanted = 2.0f * lateral / (d * d) * 440.0f * 0.0068f;
    keys.keys.clear();
    if (speedKmh() < 100.0f) keys.keys.insert(GLFW_KEY_UP);
    if (wanted > vehicle->steering + 0.0005f) keys.keys.insert(GLFW_KEY_LEFT);
    if (wanted < vehicle->steering - 0.0005f) keys.keys.insert(GLFW_KEY_RIGHT);
    step(kSubstep);
    vehicle->update(kSubstep);
    return std::min(distanceToStreet(eye, left), distanceToStreet(eye, -left));
  }

  ScriptedKeys keys;
  std::unique_ptr<Camera> camera;
  std::unique_ptr<Vehicle> vehicle;
  std::unique_ptr<Mapgenerator> generator;
  std::vector<std::unique_ptr<SceneNode>> pieces;
};

TEST_F(TrackDrivingGLTest, CentreLineThroughALeftAndARightCurveLeavesEachAtItsExit) {
  for (const char* name : {"DefaultWorld", "BrightWorld"}) {
    SCOPED_TRACE(name);
    pieces.clear();
    generator = std::make_unique<Mapgenerator>();
    currentWorld = worldRegistry.at(name);
    straight();
    const glm::vec2 leftAnchor(generator->positionX, generator->positionZ);
    generator->turned = true;
    piece(&Mapgenerator::addCurveLeft);
    straight();
    const glm::vec2 rightAnchor(generator->positionX, generator->positionZ);
    generator->turned = false;
    piece(&Mapgenerator::addCurveRight);
    straight();
    world->dynamicsWorld->updateAabbs();

    place(glm::vec3(0, 1, -150), 0.0f);
    vehicle->getChassisBody()->setLinearVelocity(btVector3(0, 0, 0));
    // The left curve ends on the line x = anchor + 440 around z = anchor + 200, heading +x; the
    // right curve on z = anchor + 240 around x = anchor + 400, heading +z.
    struct Exit {
      bool alongX;  // the exit line is x = value (heading +x), else z = value (heading +z)
      float line;
      float centre;  // where the road's middle crosses it
    };
    const Exit exits[2] = {{true, leftAnchor.x + 440.0f, leftAnchor.y + 200.0f},
                           {false, rightAnchor.y + 240.0f, rightAnchor.x + 400.0f}};
    for (int e = 0; e < 2; ++e) {
      SCOPED_TRACE(e == 0 ? "left curve" : "right curve");
      const Exit& exit = exits[e];
      float closest = 100.0f, lowest = 100.0f;
      int frames = 0;
      for (; frames < 60 * 60; ++frames) {
        closest = std::min(closest, driveFrame());
        const glm::vec3 p = vehicle->getPosition();
        lowest = std::min(lowest, p.y);
        if ((exit.alongX ? p.x : p.z) > exit.line) break;
      }
      ASSERT_LT(frames, 60 * 60) << "never reached the exit";
      const glm::vec3 p = vehicle->getPosition();
      EXPECT_NEAR(exit.alongX ? p.z : p.x, exit.centre, 20.0f) << "left the curve off its middle";
      const glm::vec3 h = forward();
      EXPECT_GT(exit.alongX ? h.x : h.z, std::cos(glm::radians(20.0f))) << "left the curve askew";
      EXPECT_GT(lowest, 0.0f) << "dropped below the road";
      EXPECT_GT(closest, 3.0f) << "scraped a border";
      EXPECT_GT(speedKmh(), 80.0f);
    }
  }
}

TEST_F(TrackDrivingGLTest, WallsOfAStraightKeepTheVehicleOnTheRoad) {
  generator = std::make_unique<Mapgenerator>();
  straight();
  straight();
  world->dynamicsWorld->updateAabbs();
  for (const int key : {GLFW_KEY_LEFT, GLFW_KEY_RIGHT}) {
    SCOPED_TRACE(key == GLFW_KEY_LEFT ? "left" : "right");
    place(glm::vec3(0, 1, -200), 0.0f);
    vehicle->getChassisBody()->setLinearVelocity(btVector3(0, 0, 150 / 3.6f));
    vehicle->steering = 0.0f;
    float widest = 0.0f, lowest = 100.0f;
    for (int frame = 0; frame < 4 * 60; ++frame) {
      keys.keys = {GLFW_KEY_UP, key};
      step(kSubstep);
      vehicle->update(kSubstep);
      const glm::vec3 p = vehicle->getPosition();
      widest = std::max(widest, std::fabs(p.x));
      lowest = std::min(lowest, p.y);
    }
    EXPECT_GT(widest, 30.0f) << "never reached a wall";
    EXPECT_LT(widest, 38.0f) << "went through a wall";
    EXPECT_GT(lowest, 0.0f);
  }
}

}  // namespace
