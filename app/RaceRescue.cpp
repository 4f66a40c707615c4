/*
 * Times how long the ship has lain upside down or stalled, and finds a clear spot on the track to
 * set it down. RescueWatch keeps its timers from frame to frame, while the search keeps no state:
 * findRescuePlace lists distances along the live pieces in order of preference, and usable tests
 * them in turn with a ray for the road and a box for obstacles. The first that passes is written
 * to `place`.
 */
#include "app/RaceRescue.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

#include "scene/SceneNode.h"
#include "world/TrackCentre.h"

namespace Game {

// Both timers need an unbroken spell: one upright frame clears the first, and releasing the
// throttle or gaining more than 3 metres clears the second. The mark stays put while the throttle
// is held, so slow progress adds up over frames: at 1 metre a second the gain passes 3 before the
// 4 seconds are up, but at 0.5 it reaches 2 and a rescue falls due.
bool RescueWatch::due(float frameTime, float upward, bool throttleHeld, float progress) {
  upsideDown_ = upward < 0.0f ? upsideDown_ + frameTime : 0.0f;
  if (!throttleHeld || progress > mark_ + kProgressMetres) {
    stuck_ = 0.0f;
    mark_ = progress;
  } else {
    stuck_ += frameTime;
  }
  if (upsideDown_ < kUpsideDownSeconds && stuck_ < kStuckSeconds) return false;
  // Without this the full timer would ask for another rescue on the next frame.
  reset(progress);
  return true;
}

void RescueWatch::reset(float progress) {
  upsideDown_ = 0.0f;
  stuck_ = 0.0f;
  mark_ = progress;
}

namespace {

// Half the ship's box with room to spare, and where the chassis origin stands against the
// road's surface (its box's bottom lies half a unit above the origin), a little high so it
// settles.
const btVector3 kClearance(3.5f, 1.5f, 7.0f);
constexpr float kOriginOverRoad = -0.5f;
constexpr float kDrop = 0.3f;
constexpr float kSearchStep = 6.0f;

// The height of the road's surface under `at`, when `road` lies under it.
bool roadBeneath(btCollisionWorld& world, const btCollisionObject* road, glm::vec3 at, float& surface) {
  const btVector3 from(at.x, at.y + 6.0f, at.z), to(at.x, at.y - 6.0f, at.z);
  // Gathers every hit, since a prop above the road would hide it from a closest-hit ray.
  btCollisionWorld::AllHitsRayResultCallback hits(from, to);
  world.rayTest(from, to, hits);
  for (int i = 0; i < hits.m_collisionObjects.size(); ++i) {
    if (hits.m_collisionObjects[i] != road) continue;
    surface = hits.m_hitPointWorld[i].y();
    return true;
  }
  return false;
}

// Anything but the road, the ship and the triggers touching a box of the ship's size at `place`.
struct Obstruction : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* ship;
  const btCollisionObject* road;
  bool blocked = false;
  Obstruction(const btCollisionObject* s, const btCollisionObject* r) : ship(s), road(r) {}
  // Replaces Bullet's own group and mask test, so collision groups play no part here.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (other == ship || other == road) return false;
    return (other->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0;
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (point.getDistance() < 0.0f) blocked = true;
    return 0.0f;
  }
};

bool clear(btCollisionWorld& world, const btCollisionObject* ship, const btCollisionObject* road,
           const RescuePlace& place) {
  btBoxShape box(kClearance);
  btCollisionObject probe;
  probe.setCollisionShape(&box);
  btTransform at;
  at.setIdentity();
  // Raised by the box's half height, so its bottom lies level with the chassis origin, 0.2 under
  // the road's surface. That is why the road has to be left out of the test.
  at.setOrigin(btVector3(place.position.x, place.position.y + 1.5f, place.position.z));
  at.setRotation(btQuaternion(btVector3(0, 1, 0), std::atan2(place.heading.x, place.heading.z)));
  probe.setWorldTransform(at);
  Obstruction obstruction(ship, road);
  world.contactTest(&probe, obstruction);
  return !obstruction.blocked;
}

bool usable(btCollisionWorld& world, const btCollisionObject* ship, SceneNode* piece, float along,
            RescuePlace& place) {
  const CentrePoint point = centrePointAt(piece, along);
  float surface = 0.0f;
  const btCollisionObject* road = roadBody(piece);
  if (!roadBeneath(world, road, point.position, surface)) return false;
  RescuePlace candidate{glm::vec3(point.position.x, surface + kOriginOverRoad + kDrop, point.position.z),
                        point.heading};
  if (!clear(world, ship, road, candidate)) return false;
  place = candidate;
  return true;
}

}  // namespace

bool findRescuePlace(const std::deque<SceneNode*>& pieces, glm::vec3 lastOnRoad, btCollisionWorld& world,
                     const btCollisionObject* ship, RescuePlace& place) {
  if (pieces.empty()) return false;
  size_t nearest = 0;
  CentrePoint start;
  float nearestDistance = 1e30f;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const CentrePoint point = nearestCentrePoint(pieces[i], lastOnRoad);
    const float d = glm::length(glm::vec2(point.position.x - lastOnRoad.x, point.position.z - lastOnRoad.z));
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = i;
      start = point;
    }
  }
  // Back from the start, through the older live pieces, then forward from it.
  std::vector<std::pair<size_t, float>> candidates;
  size_t piece = nearest;
  // For a start at 50 the tries are 40, 34, 28 and 22. A negative rest carries over: -5 here
  // becomes 195 on an older piece 200 long.
  float along = start.along - kRescueBehind;
  for (;;) {
    if (along >= kRescueEntryMargin) {
      candidates.emplace_back(piece, along);
      along -= kSearchStep;
      continue;
    }
    // Tested before the decrement, because the unsigned index would wrap below 0.
    if (piece == 0) break;
    --piece;
    along += centrePointAt(pieces[piece], 0.0f).length;
  }
  piece = nearest;
  // One step ahead of the first backward try, so 46 for a start at 50.
  along = std::max(start.along - kRescueBehind + kSearchStep, kRescueEntryMargin);
  while (piece < pieces.size()) {
    const float length = centrePointAt(pieces[piece], 0.0f).length;
    if (along > length - kRescueEntryMargin) {
      along -= length;
      along = std::max(along, kRescueEntryMargin);
      ++piece;
      continue;
    }
    candidates.emplace_back(piece, along);
    along += kSearchStep;
  }
  // The costly world tests run here, in list order, and stop at the first success; on failure
  // `place` is left untouched.
  for (const auto& [index, metres] : candidates)
    if (usable(world, ship, pieces[index], metres, place)) return true;
  return false;
}

}  // namespace Game
