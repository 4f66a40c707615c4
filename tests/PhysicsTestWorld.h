#pragma once
// A real dynamics world for physics tests: a PhysicsWorld published as currentPhysicsWorld,
// stepped as the race steps it, plus small model fixtures written once per test process.
// GCC reports a "may be used uninitialized" inside Bullet's btBoxShape::getPlane once it is
// inlined into a test, although Bullet's headers are system ones: not ours to mend.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <memory>
#include <string>
#include <vector>

#include "physics/PhysicsWorld.h"
#include "render/SceneObject.h"
#include "support/GLContext.h"

namespace physicstest {

constexpr float kSubstep = 1.0f / 60.0f;

// Path of an OBJ cube spanning -1..1 on every axis (12 triangles, one vertex per corner).
std::string cubeModelPath();

// A bare Bullet box body whose user pointer is a plain scene object with the given tag.
struct TaggedBody {
  TaggedBody(int tag, btVector3 halfExtents, btVector3 origin, float mass);
  ~TaggedBody();
  tavo::Scene::SceneObject object;
  btBoxShape shape;
  btDefaultMotionState motionState;
  std::unique_ptr<btRigidBody> body;
};

class PhysicsWorldGLTest : public GLTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs one frame of `seconds` the way the race does; returns the substeps that ran.
  int step(float seconds);
  // Adds a bare box body to the world; the fixture removes it again before the world goes.
  TaggedBody* addBox(int tag, btVector3 halfExtents, btVector3 origin, float mass);
  // A 20 x 2 x 20 static slab whose top face is y = 0.
  TaggedBody* addGround(int tag);

  PhysicsWorld* world = nullptr;
  std::vector<std::unique_ptr<TaggedBody>> bodies;
};

}  // namespace physicstest
