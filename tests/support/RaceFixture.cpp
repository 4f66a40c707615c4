/*
 * Builds a race in the test's window and lets a test set its state directly, moving the chassis or
 * feeding contacts to onCollision without stepping the physics.
 */
#include "support/RaceFixture.h"

#include "app/Application.h"
#include "physics/PhysicsObject.h"
#include "physics/Vehicle.h"

void RaceTest::SetUp() {
  GLTest::SetUp();
  // A fatal failure in the base set-up only returns from that function, so it is asked for here
  // before the driver is built.
  if (HasFatalFailure()) return;
  driver_ = std::make_unique<Game::RaceDriver>();
  driver_->showTitle();
}

void RaceTest::TearDown() {
  // Undoes SetUp in reverse: the driver goes before the base fixture is torn down.
  driver_.reset();
  GLTest::TearDown();
}

std::unique_ptr<Game::RaceGame> RaceTest::newRace(RaceMode mode, bool started) {
  auto race = std::make_unique<Game::RaceGame>(window, mode);
  if (started) race->startRun();
  return race;
}

namespace testsupport {

void placeVehicle(Game::RaceGame& race, glm::vec3 position) {
  btTransform transform;
  transform.setIdentity();
  transform.setOrigin(btVector3(position.x, position.y, position.z));
  btRigidBody* body = race.view().vehicle()->getChassisBody();
  body->setWorldTransform(transform);
  body->setInterpolationWorldTransform(transform);
  body->getMotionState()->setWorldTransform(transform);
  body->setLinearVelocity(btVector3(0, 0, 0));
}

void touch(Game::RaceGame& race, int typeTag, int times) {
  ManagedPhysicsObject prop(glm::vec3(0.0f, -100.0f, 0.0f), nullptr, Ghost, nullptr);
  prop.setTypeTag(typeTag);
  for (int i = 0; i < times; ++i) race.onCollision(race.view().vehicle(), &prop, 0.0f);
}

}  // namespace testsupport
