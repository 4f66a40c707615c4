/*
 * Supplies the world, the bare bodies and the cube model that the physics tests share. SetUp
 * creates a PhysicsWorld after the GL context and publishes it through currentPhysicsWorld, and
 * step advances it in fixed substeps. Bullet gets plain pointers into each TaggedBody, so TearDown
 * takes the bodies out of the world before it destroys them, and deletes the world last.
 */
#include "PhysicsTestWorld.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "support/ScratchFolder.h"

namespace physicstest {

std::string cubeModelPath() {
  static const testsupport::ScratchFolder folder;
  static const std::string path = [] {
    const std::string file = folder.file("cube.obj");
    std::ofstream out(file);
    const char* corners[8] = {"-1 -1 -1", "1 -1 -1", "1 1 -1", "-1 1 -1",
                              "-1 -1 1",  "1 -1 1",  "1 1 1",  "-1 1 1"};
    for (const char* c : corners) out << "v " << c << "\n";
    // OBJ indices start at 1, and each triangle is wound so that its normal points out of the
    // cube.
    const int faces[12][3] = {{1, 3, 2}, {1, 4, 3}, {5, 6, 7}, {5, 7, 8}, {1, 2, 6}, {1, 6, 5},
                              {4, 8, 7}, {4, 7, 3}, {1, 5, 8}, {1, 8, 4}, {2, 3, 7}, {2, 7, 6}};
    for (const auto& f : faces) out << "f " << f[0] << " " << f[1] << " " << f[2] << "\n";
    return file;
  }();
  return path;
}

TaggedBody::TaggedBody(int tag, btVector3 halfExtents, btVector3 origin, float mass)
    : shape(halfExtents), motionState(btTransform(btQuaternion::getIdentity(), origin)) {
  object.setTypeTag(tag);
  btVector3 inertia(0, 0, 0);
  // Mass 0 makes the body static in Bullet, and its inertia stays zero.
  if (mass > 0) shape.calculateLocalInertia(mass, inertia);
  body = std::make_unique<btRigidBody>(
      btRigidBody::btRigidBodyConstructionInfo(mass, &motionState, &shape, inertia));
  body->setUserPointer(&object);
}

TaggedBody::~TaggedBody() = default;

void PhysicsWorldGLTest::SetUp() {
  GLTest::SetUp();
  // Without a GL context world stays null; TearDown still runs and copes, as there are no bodies
  // to remove.
  if (HasFatalFailure()) return;
  world = new PhysicsWorld();
  currentPhysicsWorld = world;
}

void PhysicsWorldGLTest::TearDown() {
  for (auto& b : bodies) world->dynamicsWorld->removeRigidBody(b->body.get());
  bodies.clear();
  delete world;
  currentPhysicsWorld = nullptr;
  GLTest::TearDown();
}

int PhysicsWorldGLTest::step(float seconds) {
  // Bullet returns the substeps the time would have needed; it runs at most ten of them.
  return std::min(world->dynamicsWorld->stepSimulation(seconds, 10, kSubstep), 10);
}

TaggedBody* PhysicsWorldGLTest::addBox(int tag, btVector3 halfExtents, btVector3 origin, float mass) {
  bodies.push_back(std::make_unique<TaggedBody>(tag, halfExtents, origin, mass));
  world->dynamicsWorld->addRigidBody(bodies.back()->body.get());
  return bodies.back().get();
}

TaggedBody* PhysicsWorldGLTest::addGround(int tag) {
  return addBox(tag, btVector3(10, 1, 10), btVector3(0, -1, 0), 0.0f);
}

}  // namespace physicstest
