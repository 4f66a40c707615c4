#include "app/Autopilot.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <deque>

#include "app/RaceGame.h"
#include "base/Controls.h"
#include "measures/TrackMeasures.h"
#include "physics/PhysicsObject.h"
#include "physics/Props.h"
#include "physics/Vehicle.h"
#include "scene/SceneNode.h"
#include "world/SimpleRotationFan.h"

namespace {

constexpr float kPi = 3.14159265f;

// The ship is 5 wide and 10 long; every clearance below includes its half and a margin.
constexpr float kShipHalfWidth = 2.5f;
constexpr float kShipHalfLength = 5.0f;
constexpr float kMargin = 2.5f;
// On a straight the ship keeps this far inside the side walls.
constexpr float kStraightBand = track::kHalfRoadWidth - kShipHalfWidth - 4.0f;
// In a curve the floor lies further in than the drawn road's centre line (the curve floor's
// boxes run inside radius 443 in mid-bend): keep between these radii.
constexpr float kCurveInnerRadius = 404.0f;
constexpr float kCurveOuterRadius = 434.0f;
constexpr float kCurvePreferredRadius = 420.0f;
// How fast the planned line may move sideways, in metres per metre travelled.
constexpr float kLateralSlope = 0.3f;
// Wheel angle (radians) per unit of path curvature (1/m): the ship's effective wheelbase.
constexpr float kSteerPerCurvature = 3.0f;
// How far ahead the planned line is aimed at.
constexpr float kPlanAhead = 420.0f;

glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }
glm::vec2 leftOf(glm::vec2 direction) { return {direction.y, -direction.x}; }

// The piece's turn about +y in degrees, from its rotation part: 0 a straight along +z, 90 a
// straight along +x, 180 a left curve, -90 a right curve.
float pieceTurnDegrees(const SceneNode& piece) {
  return std::atan2(piece.rotationPart[2][0], piece.rotationPart[0][0]) * 180.0f / kPi;
}

}  // namespace

Autopilot::Autopilot(Settings settings) : settings_(settings) {}

void Autopilot::reset() {
  pieces_.clear();
  path_.clear();
  index_ = 0;
  lateral_ = 0.0f;
  speedSum_ = 0.0;
  framesDriven_ = 0;
}

void Autopilot::rebuildPath(const Game::RaceView& race) {
  const std::deque<SceneNode*>& pieces = race.pieces();
  pieces_.assign(pieces.begin(), pieces.end());
  path_.clear();
  auto straight = [this](glm::vec2 from, glm::vec2 direction) {
    for (int step = 0; step < track::kPieceLength; ++step) {
      PathPoint p;
      p.position = from + direction * static_cast<float>(step);
      p.tangent = direction;
      p.low = -kStraightBand;
      p.high = kStraightBand;
      path_.push_back(p);
    }
  };
  // A quarter circle about `centre` from angle a0 towards a1 (radians in the (x, z) plane); the
  // centre lies on the left of travel when `turnsLeft`.
  auto arc = [this](glm::vec2 centre, float a0, float a1, bool turnsLeft) {
    const float length = track::kCurveRadius * std::fabs(a1 - a0);
    const int steps = static_cast<int>(length);
    for (int step = 0; step < steps; ++step) {
      const float a = a0 + (a1 - a0) * static_cast<float>(step) / static_cast<float>(steps);
      PathPoint p;
      const glm::vec2 radial(std::cos(a), std::sin(a));
      p.position = centre + radial * track::kCurveRadius;
      p.tangent = a1 < a0 ? glm::vec2(radial.y, -radial.x) : glm::vec2(-radial.y, radial.x);
      // Offsets to the left: towards the centre in a left curve, away from it in a right one.
      const float inward = turnsLeft ? 1.0f : -1.0f;
      const float toInner = track::kCurveRadius - kCurveInnerRadius;
      const float toOuter = track::kCurveRadius - kCurveOuterRadius;
      p.low = std::min(inward * toInner, inward * toOuter);
      p.high = std::max(inward * toInner, inward * toOuter);
      p.preferred = inward * (track::kCurveRadius - kCurvePreferredRadius);
      path_.push_back(p);
    }
  };
  const float half = static_cast<float>(track::kHalfPieceLength);
  for (SceneNode* piece : pieces_) {
    if (piece->physicsObjects.empty()) continue;
    const glm::vec2 origin = flat(piece->physicsObjects.front()->getPosition());
    const float turn = pieceTurnDegrees(*piece);
    if (std::fabs(turn) < 45.0f) {
      straight(origin - glm::vec2(0, half), {0, 1});
    } else if (turn > 45.0f && turn < 135.0f) {
      straight(origin - glm::vec2(half, 0), {1, 0});
    } else if (std::fabs(turn) >= 135.0f) {
      arc(origin + glm::vec2(track::kCurveCentreX, -track::kCurveCentreZ), kPi, kPi / 2, true);
    } else {
      arc(origin + glm::vec2(-track::kCurveCentreX, track::kCurveCentreZ), -kPi / 2, 0.0f, false);
    }
  }
  // Smooth the preferred line into and out of the curves.
  for (size_t i = 1; i < path_.size(); ++i)
    path_[i].preferred =
        std::clamp(path_[i].preferred, path_[i - 1].preferred - 0.15f, path_[i - 1].preferred + 0.15f);
  for (size_t i = path_.size() - 1; i-- > 0;)
    path_[i].preferred =
        std::clamp(path_[i].preferred, path_[i + 1].preferred - 0.15f, path_[i + 1].preferred + 0.15f);
  index_ = 0;
}

size_t Autopilot::nearestIndex(glm::vec2 position) const {
  size_t best = index_;
  float bestDistance = 1e30f;
  const size_t from = index_ > 30 ? index_ - 30 : 0;
  const size_t to = std::min(path_.size(), index_ + 400);
  for (size_t i = from; i < to; ++i) {
    const glm::vec2 d = path_[i].position - position;
    const float distance = glm::dot(d, d);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

std::vector<Autopilot::Thing> Autopilot::lookAround(const Game::RaceView& race) const {
  std::vector<Thing> things;
  for (SceneNode* piece : race.pieces()) {
    for (SceneNode* furniture : piece->childNodes) {
      for (SceneNode* inner : furniture->childNodes)
        if (dynamic_cast<SimpleRotationFan*>(inner) != nullptr)
          things.push_back({flat(glm::vec3(furniture->getWorldMatrix()[3])), 15.0f + kShipHalfWidth + kMargin,
                            0.5f + kShipHalfLength + kMargin, false});
      for (PhysicsObject* object : furniture->physicsObjects) {
        // Taken cubes leave the world (Bullet then drops their broadphase proxy).
        if (object->getCollisionObject()->getBroadphaseHandle() == nullptr) continue;
        const glm::vec2 at = flat(object->getPosition());
        const PropKind* kind = propKind(object->getTypeTag());
        if (kind == nullptr) continue;
        if (kind->driving == PropDriving::PassBy)
          things.push_back({at, kind->footprint.x + kShipHalfWidth + kMargin,
                            kind->footprint.y + kShipHalfLength + kMargin, false});
        else if (kind->driving == PropDriving::TakeIt)
          things.push_back({at, 0.0f, kind->footprint.y, true});
      }
    }
  }
  return things;
}

void Autopilot::plan(const std::vector<Thing>& things, size_t from) {
  const size_t to = std::min(path_.size(), from + static_cast<size_t>(kPlanAhead));
  if (from >= to) return;
  const size_t count = to - from;
  std::vector<float> low(count), high(count), preferred(count);
  for (size_t i = 0; i < count; ++i) {
    low[i] = path_[from + i].low;
    high[i] = path_[from + i].high;
    preferred[i] = path_[from + i].preferred;
  }
  for (const Thing& thing : things) {
    // Where along the planned stretch it stands, and how far to the left of the centre line.
    size_t at = count;
    float best = 1e30f;
    for (size_t i = 0; i < count; i += 2) {
      const glm::vec2 d = thing.position - path_[from + i].position;
      const float distance = glm::dot(d, d);
      if (distance < best) {
        best = distance;
        at = i;
      }
    }
    if (at == count || best > 60.0f * 60.0f) continue;
    const PathPoint& p = path_[from + at];
    const float side = glm::dot(thing.position - p.position, leftOf(p.tangent));
    const size_t first = at > thing.halfLength ? at - static_cast<size_t>(thing.halfLength) : 0;
    const size_t last = std::min(count - 1, at + static_cast<size_t>(thing.halfLength));
    if (thing.wanted) {
      if (side < low[at] || side > high[at]) continue;
      // Drift towards the cube over the 80 metres before it.
      for (size_t i = at > 80 ? at - 80 : 0; i <= last; ++i) {
        const float weight = i >= at ? 1.0f : 1.0f - static_cast<float>(at - i) / 80.0f;
        preferred[i] += (side - preferred[i]) * weight;
      }
      continue;
    }
    // Pass on the side with more room, unless only the other one is wide enough.
    const float leftRoom = high[at] - (side + thing.halfWidth);
    const float rightRoom = (side - thing.halfWidth) - low[at];
    const bool passLeft = leftRoom >= rightRoom;
    for (size_t i = first; i <= last; ++i) {
      if (passLeft)
        low[i] = std::max(low[i], side + thing.halfWidth);
      else
        high[i] = std::min(high[i], side - thing.halfWidth);
    }
  }
  // The line can only move sideways so fast: spread every narrowing back and forth.
  for (size_t i = 1; i < count; ++i) {
    low[i] = std::max(low[i], low[i - 1] - kLateralSlope);
    high[i] = std::min(high[i], high[i - 1] + kLateralSlope);
  }
  for (size_t i = count - 1; i-- > 0;) {
    low[i] = std::max(low[i], low[i + 1] - kLateralSlope);
    high[i] = std::min(high[i], high[i + 1] + kLateralSlope);
  }
  for (size_t i = 0; i < count; ++i) {
    PathPoint& p = path_[from + i];
    p.offset = low[i] <= high[i] ? std::clamp(preferred[i], low[i], high[i])
                                 : std::clamp(0.5f * (low[i] + high[i]), p.low, p.high);
  }
}

void Autopilot::drive(const Game::RaceView& race, std::set<int>& keys) {
  for (const Action action :
       {Action::Accelerate, Action::Brake, Action::SteerLeft, Action::SteerRight, Action::Boost})
    keys.erase(controls().key(action));
  Vehicle* vehicle = race.vehicle();
  const std::deque<SceneNode*>& pieces = race.pieces();
  if (vehicle == nullptr || pieces.empty()) return;

  if (!std::equal(pieces_.begin(), pieces_.end(), pieces.begin(), pieces.end())) {
    rebuildPath(race);
    index_ = 0;
    // A full search once after a rebuild.
    float best = 1e30f;
    const glm::vec2 at = flat(vehicle->getPosition());
    for (size_t i = 0; i < path_.size(); ++i) {
      const glm::vec2 d = path_[i].position - at;
      if (glm::dot(d, d) < best) {
        best = glm::dot(d, d);
        index_ = i;
      }
    }
  }
  if (path_.empty()) return;

  const glm::vec2 position = flat(vehicle->getPosition());
  index_ = nearestIndex(position);
  const PathPoint& here = path_[index_];
  lateral_ = glm::dot(position - here.position, leftOf(here.tangent));
  plan(lookAround(race), index_);

  const float speed = vehicle->raycastVehicle->getCurrentSpeedKmHour();
  speedSum_ += std::fabs(speed);
  ++framesDriven_;

  // Pure pursuit of the planned line, aimed further ahead the faster the ship goes.
  const float metresPerSecond = std::fabs(speed) / 3.6f;
  const size_t ahead = static_cast<size_t>(std::clamp(metresPerSecond * 0.9f, 18.0f, 70.0f));
  const PathPoint& aim = path_[std::min(path_.size() - 1, index_ + ahead)];
  const glm::vec2 target = aim.position + leftOf(aim.tangent) * aim.offset;
  const btVector3 forward = vehicle->raycastVehicle->getForwardVector();
  glm::vec2 heading(forward.x(), forward.z());
  if (glm::length(heading) < 1e-3f) heading = here.tangent;
  heading = glm::normalize(heading);
  const glm::vec2 toTarget = target - position;
  const float distance = std::max(glm::length(toTarget), 1.0f);
  const float sine = glm::dot(toTarget, leftOf(heading)) / distance;
  const float wanted =
      std::clamp(kSteerPerCurvature * 2.0f * sine / distance, vehicle->minSteering, vehicle->maxSteering);
  const float error = wanted - vehicle->steering;
  if (error > 0.0002f) keys.insert(controls().key(Action::SteerLeft));
  if (error < -0.0002f) keys.insert(controls().key(Action::SteerRight));

  // Boost drives the wheels even against the brake: it is spent only below a ceiling, where the
  // brake can bring the ship back to cruising speed before the next bend.
  const bool boosting = settings_.boost && race.boost() > 0.0f && speed < settings_.boostCeilingKmh;
  if (boosting) keys.insert(controls().key(Action::Boost));
  if (speed < settings_.cruiseKmh - 3.0f) keys.insert(controls().key(Action::Accelerate));
  if (!boosting && speed > settings_.cruiseKmh + 40.0f) keys.insert(controls().key(Action::Brake));
}
