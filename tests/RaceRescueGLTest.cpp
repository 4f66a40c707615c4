// A stuck ship put back on the road: by the rescue key and by itself, after a roll onto its roof
// and nose against a wall; the place on the centre line of a live piece, over the floor, clear of
// props; and the centre line itself over every kind of piece the generator makes.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "app/RaceGame.h"
#include "app/RaceRescue.h"
#include "app/Settings.h"
#include "base/TypeTag.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsWorld.h"
#include "physics/Vehicle.h"
#include "scene/SceneNode.h"
#include "support/RaceFixture.h"
#include "world/TrackCentre.h"

namespace {

using Game::RaceGame;

constexpr float kFrame = 1.0f / 60.0f;

// The chassis at `position`, at rest, turned by `rollDegrees` about its forward axis after
// facing `heading`.
void placeTurned(RaceGame& race, glm::vec3 position, glm::vec3 heading, float rollDegrees) {
  Vehicle* ship = race.view().vehicle();
  ship->putAt(position, heading);
  btRigidBody* body = ship->getChassisBody();
  btTransform t = body->getWorldTransform();
  t.setRotation(t.getRotation() * btQuaternion(btVector3(0, 0, 1), rollDegrees * 3.14159265f / 180.0f));
  body->setWorldTransform(t);
  body->setInterpolationWorldTransform(t);
  body->getMotionState()->setWorldTransform(t);
}

// The live pieces whose roads count.
std::deque<SceneNode*> roadPieces;

// The top of a piece's road under `at`, when one lies under it.
bool streetUnder(glm::vec3 at, float& surface) {
  const btVector3 from(at.x, at.y + 10.0f, at.z), to(at.x, at.y - 10.0f, at.z);
  btCollisionWorld::AllHitsRayResultCallback hits(from, to);
  // Pieces added since the last step are not yet where the broadphase looks.
  currentPhysicsWorld->dynamicsWorld->updateAabbs();
  currentPhysicsWorld->dynamicsWorld->rayTest(from, to, hits);
  for (int i = 0; i < hits.m_collisionObjects.size(); ++i) {
    bool road = false;
    for (SceneNode* piece : roadPieces) road = road || roadBody(piece) == hits.m_collisionObjects[i];
    if (road) {
      surface = hits.m_hitPointWorld[i].y();
      return true;
    }
  }
  return false;
}

// The ship upright and at rest on the centre line of a live piece, facing along it, over street.
::testing::AssertionResult standsOnTheRoad(RaceGame& race) {
  Vehicle* ship = race.view().vehicle();
  const glm::vec3 at = ship->getPosition();
  if (ship->upward() < 0.99f) return ::testing::AssertionFailure() << "not upright: " << ship->upward();
  float best = 1e9f;
  CentrePoint nearest;
  for (SceneNode* piece : race.view().pieces()) {
    const CentrePoint p = nearestCentrePoint(piece, at);
    const float d = glm::length(glm::vec2(p.position.x - at.x, p.position.z - at.z));
    if (d < best) {
      best = d;
      nearest = p;
    }
  }
  if (best > 1.0f)
    return ::testing::AssertionFailure() << best << " m off the centre line of every live piece";
  const btVector3 f = ship->getChassisBody()->getWorldTransform().getBasis().getColumn(2);
  if (f.x() * nearest.heading.x + f.z() * nearest.heading.z < 0.99f)
    return ::testing::AssertionFailure() << "not facing along the track";
  float surface = 0.0f;
  roadPieces = race.view().pieces();
  if (!streetUnder(at, surface)) return ::testing::AssertionFailure() << "no street beneath";
  if (at.y < surface - 1.0f || at.y > surface + 0.5f)
    return ::testing::AssertionFailure() << "height " << at.y;
  return ::testing::AssertionSuccess();
}

class RaceRescueGLTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    if (HasFatalFailure()) return;
    savedAutoRescue_ = settings.autoRescue;
    settings.autoRescue = true;
    race = newRace();
  }
  void TearDown() override {
    race.reset();
    settings.autoRescue = savedAutoRescue_;
    RaceTest::TearDown();
  }

  // Frames until the ship has been rescued, at most `most`; the frames run.
  int framesUntilRescued(int most) {
    const int before = race->view().rescues();
    for (int i = 1; i <= most; ++i) {
      EXPECT_TRUE(race->frame(kFrame)) << "frame " << i;
      if (race->view().rescues() > before) return i;
    }
    return -1;
  }

  std::unique_ptr<RaceGame> race;
  bool savedAutoRescue_ = true;
};

TEST_F(RaceRescueGLTest, ARolledOrWalledShipIsPutBackOnTheRoadByKeyOrByItself) {
  struct Case {
    const char* name;
    bool byKey;
    bool intoWall;
  };
  const Case cases[] = {{"roll, key", true, false},
                        {"roll, automatic", false, false},
                        {"wall, key", true, true},
                        {"wall, automatic", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    race.reset();
    race = newRace();
    // Driven upright on the first straight for a moment, where it last was on the road.
    script().keys.clear();
    race->view().vehicle()->putAt(glm::vec3(0.0f, 0.8f, 150.0f), glm::vec3(0, 0, 1));
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(race->frame(kFrame));
    const float lastOnRoad = race->view().vehiclePosition().z;
    if (c.intoWall) {
      // Nose against the side wall, the throttle held.
      race->view().vehicle()->putAt(glm::vec3(30.0f, 0.8f, 160.0f), glm::vec3(1, 0, 0));
      script().keys = {GLFW_KEY_UP};
    } else {
      // Dropped onto its roof.
      placeTurned(*race, glm::vec3(0.0f, 3.0f, 160.0f), glm::vec3(0, 0, 1), 180.0f);
    }
    int frames = 0;
    if (c.byKey) {
      for (int i = 0; i < 60; ++i) ASSERT_TRUE(race->frame(kFrame));
      script().keys.insert(GLFW_KEY_R);
      frames = framesUntilRescued(1);
      script().keys.erase(GLFW_KEY_R);
    } else {
      // Upside down for 3 s, or 4 s with no progress, from the first frame it showed.
      frames = framesUntilRescued(static_cast<int>(5.0f / kFrame));
    }
    ASSERT_GT(frames, 0) << "no rescue";
    script().keys.clear();
    EXPECT_TRUE(standsOnTheRoad(*race));
    EXPECT_LT(race->view().vehicle()->getChassisBody()->getLinearVelocity().length(), 0.01f);
    EXPECT_GT(race->view().rescueBlink(), 0.0f) << "the ship blinks";
    const float z = race->view().vehiclePosition().z;
    EXPECT_LE(z, lastOnRoad + 0.5f) << "at or behind where it last was on the road";
    EXPECT_GE(z, lastOnRoad - 40.0f) << "just behind it";
    // It stays there, and the race goes on.
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(race->frame(kFrame));
    EXPECT_TRUE(standsOnTheRoad(*race));
    EXPECT_EQ(race->view().rescues(), 1);
  }
}

TEST_F(RaceRescueGLTest, NoAutomaticRescueWhenTheSettingIsOffOrTheShipDrives) {
  // Driving on normally for 6 s is no reason.
  script().keys = {GLFW_KEY_UP};
  for (int i = 0; i < 360; ++i) ASSERT_TRUE(race->frame(kFrame));
  EXPECT_EQ(race->view().rescues(), 0);
  // Upside down for 5 s with the setting off: it stays there.
  settings.autoRescue = false;
  race.reset();
  race = newRace();
  script().keys.clear();
  placeTurned(*race, glm::vec3(0.0f, 3.0f, 100.0f), glm::vec3(0, 0, 1), 180.0f);
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(race->frame(kFrame));
  EXPECT_EQ(race->view().rescues(), 0);
  EXPECT_LT(race->view().vehicle()->upward(), 0.0f);
}

TEST_F(RaceRescueGLTest, ThePlaceSkipsAPropAndStaysOnLivePieces) {
  btDiscreteDynamicsWorld& world = *currentPhysicsWorld->dynamicsWorld;
  const btCollisionObject* ship = race->view().vehicle()->getChassisBody();
  Game::RescuePlace place;
  // An ape standing just where the search starts: the place is clear of it.
  ManagedPhysicsObject ape(glm::vec3(0.0f, 2.0f, 100.0f - Game::kRescueBehind), nullptr, Static,
                           new btBoxShape(btVector3(3.0f, 3.0f, 3.0f)));
  ape.setTypeTag(TypeTag::Ape);
  ape.addToWorld();
  ASSERT_TRUE(
      Game::findRescuePlace(race->view().pieces(), glm::vec3(0.0f, 0.5f, 100.0f), world, ship, place));
  EXPECT_GT(std::fabs(place.position.z - ape.getPosition().z), 3.0f + 7.0f) << place.position.z;
  EXPECT_LT(place.position.z, 100.0f);
  ape.removeFromWorld();
  // Last seen far behind the oldest live piece (on one already retired): the oldest's start.
  SceneNode* oldest = race->view().pieces().front();
  const CentrePoint entry = centrePointAt(oldest, 0.0f);
  ASSERT_TRUE(Game::findRescuePlace(race->view().pieces(), entry.position - 300.0f * entry.heading, world,
                                    ship, place));
  const CentrePoint on = nearestCentrePoint(oldest, place.position);
  EXPECT_NEAR(on.along, Game::kRescueEntryMargin, 0.5f);
  EXPECT_LT(glm::length(glm::vec2(on.position.x - place.position.x, on.position.z - place.position.z)), 0.5f);
}

// Along every piece of a long track (straights both ways and both curves, through the worlds),
// the centre line has street beneath it and runs the way the track goes.
TEST_F(RaceRescueGLTest, TheCentreLineLiesOverTheFloorOfEveryPiece) {
  int curves = 0;
  for (int piece = 0; piece < 30; ++piece) {
    SceneNode* newest = race->view().pieces().back();
    const CentrePoint first = centrePointAt(newest, 0.0f);
    const bool curve = first.length < 480.0f - 1.0f || first.length > 480.0f + 1.0f;
    curves += curve ? 1 : 0;
    roadPieces = {newest};
    for (float along = 0.5f; along < first.length; along += 5.0f) {
      const CentrePoint p = centrePointAt(newest, along);
      float surface = 0.0f;
      ASSERT_TRUE(streetUnder(p.position, surface)) << "piece " << piece << " at " << along << " m";
      EXPECT_NEAR(surface, p.position.y, 0.1f) << "piece " << piece << " at " << along << " m";
      // Forward along a track that heads +z or +x, never sideways or back.
      EXPECT_GT(p.heading.x + p.heading.z, 0.95f) << "piece " << piece << " at " << along << " m";
    }
    // The next piece's entry continues where this one ends.
    const CentrePoint end = centrePointAt(newest, first.length);
    race->view().vehicle()->putAt(end.position + glm::vec3(0, 0.8f, 0), end.heading);
    race->updateTrack(false);
    const auto& pieces = race->view().pieces();
    const auto found = std::find(pieces.begin(), pieces.end(), newest);
    ASSERT_TRUE(found != pieces.end() && found + 1 != pieces.end());
    const CentrePoint next = centrePointAt(*(found + 1), 0.0f);
    EXPECT_LT(glm::length(next.position - end.position), 1.0f) << "piece " << piece;
  }
  EXPECT_GT(curves, 4) << "curves of both kinds were among them";
}

}  // namespace
