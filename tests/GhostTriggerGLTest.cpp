// Trigger volumes on a real dynamics world: ghost contacts, firing every frame while armed,
// disarming from inside a callback, the order of the walk and of the two triggers, and the
// static bodies a trigger never sees.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "PhysicsTestWorld.h"
#include "base/TypeTag.h"
#include "physics/GhostTrigger.h"
#include "physics/PhysicsObject.h"
#include "render/MeshSceneObject.h"

namespace {

using physicstest::kSubstep;
using tavo::Scene::MeshSceneObject;
using tavo::Scene::SceneObject;

// The tests here set balls inside a box-shaped trigger, run whole frames and compare what the
// callbacks recorded with what the physics world holds. The fixture owns the trigger and the
// objects made through keep(), and frames() steps the world before updating them, in the order
// they were kept. Callbacks write to the test's local variables by reference, so an armed trigger
// must not be run once the test body has ended.
class GhostTriggerGLTest : public physicstest::PhysicsWorldGLTest {
 protected:
  void SetUp() override {
    PhysicsWorldGLTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so without this check
    // the lines below would go on with a half-built world.
    if (HasFatalFailure()) return;
    addGround(0);
    // A 4 x 4 x 4 box standing on the ground around the origin.
    trigger = keep(new ManagedGhostTrigger(glm::vec3(0, 2, 0), nullptr, new btBoxShape(btVector3(2, 2, 2))));
    trigger->setTypeTag(9);
  }
  void TearDown() override {
    // The objects go first, while the world they were placed in has not yet been taken down.
    objects.clear();
    PhysicsWorldGLTest::TearDown();
  }
  // Takes ownership: the object lives until TearDown, so the returned pointer holds for the whole
  // test and must not be deleted or kept twice.
  template <typename T>
  T* keep(T* object) {
    objects.emplace_back(object);
    return object;
  }
  // A ball of radius 0.5 resting on the ground at (x, z).
  ManagedPhysicsObject* ball(float x, float z, int tag, int kind = Dynamic) {
    // The centre's height equals the radius, so the ball just touches the ground at height 0.
    auto* b = keep(new ManagedPhysicsObject(glm::vec3(x, 0.5f, z), nullptr, kind, new btSphereShape(0.5f)));
    b->setTypeTag(tag);
    return b;
  }
  // One race frame: the step, then every object's update.
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      step(kSubstep);
      // An update must not lead to a keep() call: growing the vector would invalidate this loop's
      // iterators.
      for (auto& o : objects) o->update(kSubstep);
    }
  }
  // The overlapping objects in the ghost's own order, which the walk test relies on. The cast from
  // void* adjusts nothing, so each user pointer must have been stored as a SceneObject*.
  std::vector<SceneObject*> overlapList() {
    std::vector<SceneObject*> list;
    auto* ghost = static_cast<btGhostObject*>(trigger->getCollisionObject());
    for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i)
      list.push_back(static_cast<SceneObject*>(ghost->getOverlappingObject(i)->getUserPointer()));
    return list;
  }
  ManagedGhostTrigger* trigger = nullptr;
  std::vector<std::unique_ptr<SceneObject>> objects;
};

TEST_F(GhostTriggerGLTest, AGhostIsReportedAsAContactWithoutImpulse) {
  ManagedPhysicsObject* vehicle = ball(0, 0, TypeTag::Vehicle);
  std::vector<float> ghostImpulses;
  // 9 is the tag SetUp gives the trigger. The pair may arrive either way round, so both orders are
  // accepted.
  world->registerCollisionCallback(1, 9, [&](SceneObject* a, SceneObject* b, float impulse) {
    EXPECT_TRUE((a == vehicle && b == trigger) || (a == trigger && b == vehicle));
    ghostImpulses.push_back(impulse);
  });
  frames(5);
  // Without this, the loop below would pass even if no contact had been reported.
  EXPECT_FALSE(ghostImpulses.empty());
  for (float impulse : ghostImpulses) EXPECT_EQ(impulse, 0.0f);
  EXPECT_NEAR(vehicle->getPosition().y, 0.5f, 0.05f) << "the ghost does not push";
}

TEST_F(GhostTriggerGLTest, FiresEveryFrameWhileArmedAndOnceWhenItsCallbackDisarms) {
  ManagedPhysicsObject* vehicle = ball(0, 0, TypeTag::Vehicle);
  // The centres are about 1.3 apart, more than the two radii together, so the balls do not push
  // each other.
  ball(0.5f, 1.2f, TypeTag::Ape);  // another tag inside: ignored
  std::vector<SceneObject*> seen;
  trigger->setTagTrigger(TypeTag::Vehicle, [&](SceneObject* o) { seen.push_back(o); });
  EXPECT_FALSE(trigger->wasTriggered());
  frames(4);
  EXPECT_EQ(seen, std::vector<SceneObject*>(4, vehicle));
  EXPECT_TRUE(trigger->wasTriggered());

  seen.clear();
  // Starts as true, so the check below also fails if the callback never runs.
  bool triggeredDuringCall = true;
  // A second trigger is needed because the first already reports having been triggered.
  auto* fresh =
      keep(new ManagedGhostTrigger(glm::vec3(0, 2, 0), nullptr, new btBoxShape(btVector3(2, 2, 2))));
  fresh->setTagTrigger(TypeTag::Vehicle, [&](SceneObject* o) {
    seen.push_back(o);
    triggeredDuringCall = fresh->wasTriggered();
    fresh->disableTagTrigger();
  });
  // Still armed, the first trigger would add its own four entries to the same list.
  trigger->disableTagTrigger();
  frames(4);
  EXPECT_EQ(seen, std::vector<SceneObject*>(1, vehicle));
  EXPECT_FALSE(triggeredDuringCall) << "triggered is set after the first callback returns";
  EXPECT_TRUE(fresh->wasTriggered());

  // Armed again with another tag and callback.
  int rearmed = 0;
  fresh->setTagTrigger(TypeTag::Ape, [&](SceneObject*) { ++rearmed; });
  frames(2);
  EXPECT_EQ(rearmed, 2);
  // Still one entry: the new callback replaced the old one instead of joining it.
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(GhostTriggerGLTest, StaticBodiesInsideAreNeverSeen) {
  ball(0, 0, TypeTag::Vehicle, Static);
  int fired = 0;
  trigger->setTagTrigger(TypeTag::Vehicle, [&](SceneObject*) { ++fired; });
  frames(5);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(overlapList().empty()) << "neither the static ball nor the ground";
}

TEST_F(GhostTriggerGLTest, WalksTheOverlapsFromLastToFirstAndReadsTheArmingAnewForEach) {
  ManagedPhysicsObject* first = ball(-1, 0, TypeTag::Vehicle);
  ManagedPhysicsObject* second = ball(1, 0, TypeTag::Vehicle);
  std::vector<SceneObject*> seen;
  trigger->setTagTrigger(TypeTag::Vehicle, [&](SceneObject* o) { seen.push_back(o); });
  frames(1);
  // The test presumes no order between the two balls; it takes the ghost's list and expects the
  // calls in reverse.
  const std::vector<SceneObject*> list = overlapList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(seen, (std::vector<SceneObject*>{list[1], list[0]}));

  // Disarming inside the walk spares the objects not yet visited.
  seen.clear();
  trigger->setTagTrigger(TypeTag::Vehicle, [&](SceneObject* o) {
    seen.push_back(o);
    trigger->disableTagTrigger();
  });
  frames(1);
  // list[1] is only still the last overlap if this frame left the list unchanged.
  ASSERT_EQ(overlapList(), list);
  EXPECT_EQ(seen, std::vector<SceneObject*>{list[1]});
  EXPECT_TRUE(seen[0] == first || seen[0] == second);
}

TEST_F(GhostTriggerGLTest, AnObjectCarryingTheTagAndWatchedFiresTheTagCallbackFirst) {
  ManagedPhysicsObject* vehicle = ball(0, 0, TypeTag::Vehicle);
  // Inside the box but neither tagged nor watched at first, so any call for it would show up as an
  // "other" entry.
  ManagedPhysicsObject* prop = ball(1, 1, TypeTag::HealthCube);
  std::vector<std::string> calls;
  trigger->setTagTrigger(
      TypeTag::Vehicle, [&](SceneObject* o) { calls.push_back(o == vehicle ? "tag vehicle" : "tag other"); });
  trigger->setObjectTrigger(vehicle, [&](SceneObject* o) {
    calls.push_back(o == vehicle ? "object vehicle" : "object other");
    trigger->clearObjectTrigger();
  });
  frames(2);
  // The first frame gives the tag call, then the object call, which clears only its own trigger;
  // the second frame gives the tag call alone.
  EXPECT_EQ(calls, (std::vector<std::string>{"tag vehicle", "object vehicle", "tag vehicle"}));

  // The object trigger alone, for a watched object without the tag.
  calls.clear();
  trigger->disableTagTrigger();
  trigger->setObjectTrigger(prop, [&](SceneObject* o) { calls.push_back(o == prop ? "prop" : "other"); });
  frames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"prop", "prop"}));
}

TEST_F(GhostTriggerGLTest, UnarmedItOnlyKeepsItsDrawableInPlace) {
  auto* cube = new MeshSceneObject(physicstest::cubeModelPath(), glm::mat4(1.0f), "Shader/line.vert",
                                   "Shader/line.frag");
  auto* shown = keep(new ManagedGhostTrigger(glm::vec3(5, 1, 0), cube, nullptr));
  EXPECT_TRUE(shown->shapeBorrowed);
  ball(5, 0, TypeTag::Vehicle);
  shown->translate(glm::vec3(0, 0, 3));
  frames(3);
  EXPECT_FALSE(shown->wasTriggered());
  // Column 3 of a glm matrix is the translation: (5, 1, 0) moved by (0, 0, 3). Such small whole
  // numbers are exact in a float, so plain equality will do.
  EXPECT_EQ(glm::vec3(cube->modelMatrix[3]), glm::vec3(5, 1, 3));

  shown->removeFromWorld();
  EXPECT_FALSE(cube->visible);
  shown->addToWorld();
  EXPECT_TRUE(cube->visible);
  EXPECT_THROW(shown->setTagTrigger(TypeTag::Vehicle, TriggerCallback()), std::invalid_argument);
  EXPECT_THROW(shown->setObjectTrigger(shown, TriggerCallback()), std::invalid_argument);
  // The refused calls must leave nothing behind: no armed tag and no watched object.
  EXPECT_FALSE(shown->tagTriggerOn);
  EXPECT_EQ(shown->watchedObject, nullptr);
}

}  // namespace
