// The dynamics world and its contact reports, on a real Bullet world: gravity, the substep rate
// of the reports, tag filtering, the argument order, the averaged impulse and callbacks that
// change the world while the reports are walked.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "PhysicsTestWorld.h"
#include "base/TypeTag.h"
#include "physics/DebugDraw.h"
#include "physics/PhysicsWorld.h"

namespace {

using physicstest::PhysicsWorldGLTest;
using physicstest::TaggedBody;
using tavo::Scene::SceneObject;

struct Report {
  std::string entry;
  SceneObject* a;
  SceneObject* b;
  float impulse;
};

// Records every call of the callbacks it hands out.
struct ReportLog {
  std::vector<Report> reports;
  // The callback keeps a pointer to this log, so the log has to stay in place and alive for as
  // long as the world may dispatch to it. In the tests it dies before TearDown, which runs no
  // further substep.
  CollisionCallback record(const std::string& entry) {
    return [this, entry](SceneObject* a, SceneObject* b, float impulse) {
      reports.push_back(Report{entry, a, b, impulse});
    };
  }
  size_t take() {
    const size_t n = reports.size();
    reports.clear();
    return n;
  }
};

TEST_F(PhysicsWorldGLTest, PullsBodiesDownAt19_81AndAttachesAWireframeDrawer) {
  const btVector3 gravity = world->dynamicsWorld->getGravity();
  EXPECT_FLOAT_EQ(gravity.x(), 0.0f);
  EXPECT_FLOAT_EQ(gravity.y(), -19.81f);
  EXPECT_FLOAT_EQ(gravity.z(), 0.0f);
  ASSERT_EQ(world->dynamicsWorld->getDebugDrawer(), world->debugDrawer);
  EXPECT_EQ(world->dynamicsWorld->getDebugDrawer()->getDebugMode(), btIDebugDraw::DBG_DrawWireframe);

  TaggedBody* box = addBox(0, btVector3(0.5f, 0.5f, 0.5f), btVector3(0, 100, 0), 1.0f);
  for (int i = 0; i < 60; ++i) step(physicstest::kSubstep);
  EXPECT_NEAR(box->body->getLinearVelocity().y(), -19.81f, 0.01f);
  EXPECT_NEAR(box->body->getLinearVelocity().x(), 0.0f, 1e-6f);
}

TEST_F(PhysicsWorldGLTest, ALastingContactIsReportedOncePerSubstepNotPerFrame) {
  // Untagged objects: the world as built ignores no tag, not even 0.
  TaggedBody* ground = addGround(0);
  // The box reaches 0.5 below its centre, so at 0.49 it starts 0.01 deep in the ground, whose top
  // is y = 0.
  TaggedBody* box = addBox(0, btVector3(0.5f, 0.5f, 0.5f), btVector3(0, 0.49f, 0), 1.0f);
  ReportLog log;
  world->registerCollisionCallback(0, log.record("any"));

  // The first substep runs before any manifold exists.
  EXPECT_EQ(step(physicstest::kSubstep), 1);
  EXPECT_EQ(log.take(), 0u);

  // This substep reports the contact that the one before found, with the impulse solved then.
  EXPECT_EQ(step(physicstest::kSubstep), 1);
  ASSERT_EQ(log.reports.size(), 1u);
  const Report& r = log.reports[0];
  // Which body comes first in a manifold is Bullet's choice, so both orders are accepted.
  EXPECT_TRUE((r.a == &ground->object && r.b == &box->object) ||
              (r.a == &box->object && r.b == &ground->object));
  EXPECT_GT(r.impulse, 0.0f) << "a resting box pushes on the ground";
  log.take();

  // The rows depend on their order, since Bullet carries unused time into the next call: 1/120 s
  // gives no substep, and the following 1/120 s completes one. The one-second row would need 60
  // substeps and runs 10.
  const struct {
    float frame;
    int substeps;
  } frames[] = {
      {1.0f / 30.0f, 2},   // two substeps, two reports
      {1.0f / 120.0f, 0},  // too short: nothing runs, nothing is reported
      {1.0f / 120.0f, 1},  // the two halves add up to one substep
      {1.0f, 10},          // capped at ten substeps; the rest of the time is dropped
      {1.0f / 60.0f, 1},   // the dropped time does not come back
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.frame);
    EXPECT_EQ(step(f.frame), f.substeps);
    EXPECT_EQ(log.take(), static_cast<size_t>(f.substeps));
  }
}

struct IgnoredTagCase {
  const char* name;
  int groundTag;
  int boxTag;
  bool reported;
};

class IgnoredTagGLTest : public PhysicsWorldGLTest, public ::testing::WithParamInterface<IgnoredTagCase> {};

TEST_P(IgnoredTagGLTest, SilencesEveryContactOfAnObjectCarryingIt) {
  const IgnoredTagCase& c = GetParam();
  world->ignoredTypeTag = TypeTag::Street;
  addGround(c.groundTag);
  addBox(c.boxTag, btVector3(0.5f, 0.5f, 0.5f), btVector3(0, 0.49f, 0), 1.0f);
  ReportLog log;
  // One entry per partner, each matching its tag against anything. With an ignored tag on either
  // object both entries must stay silent, even the one for the tag that is not ignored.
  world->registerCollisionCallback(c.groundTag, log.record("ground"));
  world->registerCollisionCallback(c.boxTag, log.record("box"));
  // More than one, because the first substep has nothing to report yet; a single step would let
  // the silent cases pass without any contact.
  for (int i = 0; i < 5; ++i) step(physicstest::kSubstep);
  EXPECT_EQ(!log.reports.empty(), c.reported);
}

INSTANTIATE_TEST_SUITE_P(Tags, IgnoredTagGLTest,
                         ::testing::Values(IgnoredTagCase{"neither", TypeTag::None, TypeTag::Vehicle, true},
                                           IgnoredTagCase{"ground", TypeTag::Street, TypeTag::Vehicle, false},
                                           IgnoredTagCase{"box", TypeTag::None, TypeTag::Street, false}),
                         [](const ::testing::TestParamInfo<IgnoredTagCase>& info) {
                           return info.param.name;
                         });

// Calls dispatchCollision directly, with objects that have no body, so tags alone decide. A second
// tag of -1 matches anything. Entry (1, 5) accepts the tags (5, 1) as well as (1, 5), but not (1,
// 1): both tags of the entry have to be present.
TEST_F(PhysicsWorldGLTest, EntriesMatchByTagsAndReceiveTheObjectsInTheirOwnOrder) {
  SceneObject a, b;
  const struct {
    int firstTag, secondTag, tagA, tagB;
    bool matches;
  } cases[] = {
      {1, -1, 1, 0, true}, {1, -1, 0, 1, true}, {1, -1, 1, 1, true}, {1, -1, 0, 0, false},
      {1, 5, 1, 5, true},  {1, 5, 5, 1, true},  {1, 5, 1, 1, false}, {1, 5, 5, 5, false},
      {1, 5, 1, 6, false}, {1, 5, 0, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "entry (" << c.firstTag << ", " << c.secondTag << ") tags (" << c.tagA
                                    << ", " << c.tagB << ")");
    // Entries pile up in the world. Those of the round before point to a log that is already
    // destroyed, so they have to go before the next dispatch.
    world->collisionCallbacks.clear();
    ReportLog log;
    world->registerCollisionCallback(c.firstTag, c.secondTag, log.record("e"));
    a.setTypeTag(c.tagA);
    b.setTypeTag(c.tagB);
    world->dispatchCollision(2.5f, &a, &b);
    ASSERT_EQ(log.reports.size(), c.matches ? 1u : 0u);
    if (c.matches) {
      // The callback gets the objects as they were dispatched, even when the entry matched the
      // other way round: for entry (1, 5) with tags (5, 1) the first argument is still the object
      // tagged 5.
      EXPECT_EQ(log.reports[0].a, &a);
      EXPECT_EQ(log.reports[0].b, &b);
      EXPECT_FLOAT_EQ(log.reports[0].impulse, 2.5f);
    }
  }
}

// One contact can fire several entries. The pair with tag 7 is skipped because the cube does not
// carry it, and the cube entry fires between the two vehicle entries, as registered.
TEST_F(PhysicsWorldGLTest, EveryMatchingEntryFiresInRegistrationOrder) {
  ReportLog log;
  world->registerCollisionCallback(TypeTag::Vehicle, log.record("vehicle, any"));
  world->registerCollisionCallback(TypeTag::Vehicle, 7, log.record("other pair"));
  world->registerCollisionCallback(TypeTag::HealthCube, TypeTag::Vehicle, log.record("cube, vehicle"));
  world->registerCollisionCallback(TypeTag::Vehicle, log.record("vehicle again"));
  SceneObject cube, vehicle;
  cube.setTypeTag(TypeTag::HealthCube);
  vehicle.setTypeTag(TypeTag::Vehicle);
  world->dispatchCollision(1.0f, &cube, &vehicle);
  std::vector<std::string> fired;
  for (const Report& r : log.reports) fired.push_back(r.entry);
  EXPECT_EQ(fired, (std::vector<std::string>{"vehicle, any", "cube, vehicle", "vehicle again"}));
}

TEST_F(PhysicsWorldGLTest, RefusesAnEmptyCallback) {
  EXPECT_THROW(world->registerCollisionCallback(1, CollisionCallback()), std::invalid_argument);
  EXPECT_THROW(world->registerCollisionCallback(1, 2, CollisionCallback()), std::invalid_argument);
  // The refusal has to come before the entry is stored; an empty function in the list would throw
  // on the first matching contact.
  EXPECT_TRUE(world->collisionCallbacks.empty());
}

// Contact manifolds made by hand, so that distances and impulses are exact.
class HandMadeManifoldGLTest : public PhysicsWorldGLTest {
 protected:
  // Takes the manifold from the world's own dispatcher, which puts it in the list that
  // reportCollisions walks. The bodies are not added to the dynamics world, and the fixture has to
  // give the manifold back.
  btPersistentManifold* manifold(TaggedBody& body0, TaggedBody& body1,
                                 const std::vector<std::pair<float, float>>& distanceAndImpulse) {
    btPersistentManifold* m = world->dispatcher->getNewManifold(body0.body.get(), body1.body.get());
    for (const auto& [distance, impulse] : distanceAndImpulse) {
      btManifoldPoint point(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 1, 0), distance);
      point.m_appliedImpulse = impulse;
      m->addManifoldPoint(point);
    }
    made.push_back(m);
    return m;
  }
  void TearDown() override {
    for (btPersistentManifold* m : made) world->dispatcher->releaseManifold(m);
    PhysicsWorldGLTest::TearDown();
  }
  TaggedBody first{0, btVector3(1, 1, 1), btVector3(0, 0, 0), 1.0f};
  TaggedBody second{1, btVector3(1, 1, 1), btVector3(0, 0, 0), 1.0f};
  std::vector<btPersistentManifold*> made;
};

// A point counts when its distance is below zero. In the first row 2 and 4 count and 100 does not,
// so the mean is 6 / 2 = 3; dividing by all three points would give 2. A penetrating point without
// impulse is still reported, with 0, whereas a distance of exactly 0 is not.
TEST_F(HandMadeManifoldGLTest, ReportsTheMeanImpulseOfThePenetratingPointsOnly) {
  const struct {
    const char* name;
    std::vector<std::pair<float, float>> points;  // (distance, applied impulse)
    bool reported;
    float impulse;
  } cases[] = {
      {"two penetrating, one apart", {{-0.1f, 2.0f}, {-0.2f, 4.0f}, {0.3f, 100.0f}}, true, 3.0f},
      {"one penetrating without impulse", {{-0.01f, 0.0f}, {0.02f, 9.0f}}, true, 0.0f},
      {"touching at distance 0", {{0.0f, 5.0f}, {0.0f, 7.0f}}, false, 0.0f},
      {"separating", {{0.05f, 5.0f}}, false, 0.0f},
      {"no points", {}, false, 0.0f},
  };
  ReportLog log;
  world->registerCollisionCallback(1, log.record("e"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    btPersistentManifold* m = manifold(first, second, c.points);
    PhysicsWorld::reportCollisions(world->dynamicsWorld, physicstest::kSubstep);
    ASSERT_EQ(log.reports.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_FLOAT_EQ(log.reports[0].impulse, c.impulse);
      // Body 1 carries the tag, yet body 0's object comes first.
      EXPECT_EQ(log.reports[0].a, &first.object);
      EXPECT_EQ(log.reports[0].b, &second.object);
    }
    log.take();
    // Released now so that the next round walks just its own manifold, and taken off the list so
    // that TearDown does not release it twice.
    world->dispatcher->releaseManifold(m);
    made.pop_back();
  }
}

// In the first contact the first entry logs 1 and throws, so -1 is missing. In the second contact
// both entries run and log 2 and -2.
TEST_F(HandMadeManifoldGLTest, AnIntThrownByACallbackAbandonsOnlyItsOwnContact) {
  TaggedBody third{2, btVector3(1, 1, 1), btVector3(0, 0, 0), 1.0f};
  manifold(second, first, {{-0.1f, 1.0f}});
  manifold(second, third, {{-0.1f, 2.0f}});
  std::vector<float> seen;
  world->registerCollisionCallback(1, [&](SceneObject*, SceneObject*, float impulse) {
    seen.push_back(impulse);
    if (impulse == 1.0f) throw 42;
  });
  world->registerCollisionCallback(
      1, [&](SceneObject*, SceneObject*, float impulse) { seen.push_back(-impulse); });
  EXPECT_NO_THROW(PhysicsWorld::reportCollisions(world->dynamicsWorld, physicstest::kSubstep));
  // The thrown int skips the later entry of the first contact, not the second contact.
  EXPECT_EQ(seen, (std::vector<float>{1.0f, 2.0f, -2.0f}));

  // Tag 2 is on the third body, so this entry fires for the second contact. Unlike an int, a
  // standard exception passes through reportCollisions to the caller.
  world->registerCollisionCallback(2,
                                   [](SceneObject*, SceneObject*, float) { throw std::runtime_error("x"); });
  EXPECT_THROW(PhysicsWorld::reportCollisions(world->dynamicsWorld, physicstest::kSubstep),
               std::runtime_error);
}

// Removing a body releases its manifold, and Bullet fills the gap with the last one in its list
// while reportCollisions is still walking it. A walk with a count or pointers taken beforehand
// would read released manifolds.
TEST_F(PhysicsWorldGLTest, ACallbackThatTakesItsPartnerOutOfTheWorldLeavesTheWalkSound) {
  addGround(0);
  std::map<SceneObject*, TaggedBody*> pickups;
  for (float x : {-6.0f, -3.0f, 0.0f, 3.0f}) {
    TaggedBody* pickup =
        addBox(TypeTag::HealthCube, btVector3(0.5f, 0.5f, 0.5f), btVector3(x, 0.49f, 0), 1.0f);
    pickups[&pickup->object] = pickup;
  }
  addBox(7, btVector3(0.5f, 0.5f, 0.5f), btVector3(6, 0.49f, 0), 1.0f);

  std::map<SceneObject*, int> collected;
  int boxReports = 0;
  world->registerCollisionCallback(TypeTag::HealthCube, [&](SceneObject* a, SceneObject* b, float) {
    SceneObject* pickup = a->getTypeTag() == TypeTag::HealthCube ? a : b;
    ++collected[pickup];
    world->dynamicsWorld->removeRigidBody(pickups.at(pickup)->body.get());
  });
  world->registerCollisionCallback(7, [&](SceneObject*, SceneObject*, float) { ++boxReports; });

  // The first frame reports nothing; the later ones give contacts that were moved and missed time
  // for another turn.
  for (int frame = 0; frame < 6; ++frame) {
    boxReports = 0;
    step(physicstest::kSubstep);
    // A manifold moved into a place the walk has passed waits for the next substep.
    EXPECT_LE(boxReports, 1) << "frame " << frame;
  }
  EXPECT_EQ(boxReports, 1) << "the remaining contact is reported once the pickups are gone";
  ASSERT_EQ(collected.size(), pickups.size());
  for (const auto& [pickup, count] : collected) EXPECT_EQ(count, 1) << "a released manifold was read";
  // The ground and the box with tag 7 are what remains.
  EXPECT_EQ(world->dynamicsWorld->getNumCollisionObjects(), 2);
}

}  // namespace
