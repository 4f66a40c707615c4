#include "world/TrackCentre.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "base/TypeTag.h"
#include "measures/TrackMeasures.h"
#include "physics/PhysicsObject.h"
#include "scene/SceneNode.h"

namespace {

enum class Shape { Straight, RightCurve, LeftCurve };

constexpr float kQuarterTurn = 1.57079632679f;
constexpr int kSamples = 256;

// Whether the right curve's floor covers the point (x, z) of its own frame.
bool floorCovers(float x, float z) {
  for (const track::CurveFloorBox& box : track::kCurveFloorBoxes) {
    const float a = box.degrees * kQuarterTurn / 90.0f;
    const float dx = x - box.centreX, dz = z - box.centreZ;
    const float qx = dx * std::cos(a) - dz * std::sin(a);
    const float qz = dx * std::sin(a) + dz * std::cos(a);
    if (std::fabs(qx) <= box.halfX && std::fabs(qz) <= box.halfZ) return true;
  }
  return false;
}

// The line's radius about the curve's centre at kSamples + 1 even steps of the turn: the
// radius-440 arc, drawn inward to stay 20 from the floor's outer edge where the floor lies
// inward in mid-bend, eased so the line has no corners.
const float* curveMiddleRadii() {
  static float radii[kSamples + 1] = {};
  static bool made = false;
  if (made) return radii;
  constexpr float kFromEdge = 20.0f;
  constexpr int kEase = 12;
  float wanted[kSamples + 1];
  for (int i = 0; i <= kSamples; ++i) {
    // Just inside the ends, where the floor meets the straights' road along its edge.
    const float phi = kQuarterTurn * (0.002f + 0.996f * static_cast<float>(i) / static_cast<float>(kSamples));
    float outer = track::kCurveInnerRadius;
    while (outer < track::kCurveOuterRadius &&
           floorCovers(track::kCurveCentreX - (outer + 0.25f) * std::sin(phi),
                       track::kCurveCentreZ - (outer + 0.25f) * std::cos(phi)))
      outer += 0.25f;
    wanted[i] = std::min(track::kCurveRadius, outer - kFromEdge);
  }
  float lowest[kSamples + 1];
  for (int i = 0; i <= kSamples; ++i) {
    lowest[i] = wanted[i];
    for (int j = std::max(i - kEase, 0); j <= std::min(i + kEase, kSamples); ++j)
      lowest[i] = std::min(lowest[i], wanted[j]);
  }
  for (int i = 0; i <= kSamples; ++i) {
    float sum = 0.0f;
    int n = 0;
    for (int j = std::max(i - kEase, 0); j <= std::min(i + kEase, kSamples); ++j, ++n) sum += lowest[j];
    radii[i] = sum / static_cast<float>(n);
  }
  made = true;
  return radii;
}

float curveMiddleRadius(float t) {
  const float* radii = curveMiddleRadii();
  const float at = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(kSamples);
  const int i = std::min(static_cast<int>(at), kSamples - 1);
  const float f = at - static_cast<float>(i);
  return radii[i] * (1.0f - f) + radii[i + 1] * f;
}

// A piece's road: its road body, a box for a straight and the floor compound for a curve
// (mirrored in x for the left one).
struct Road {
  Shape shape = Shape::Straight;
  btTransform placement;
  // The line in the road body's frame runs from t = 0 to 1; `reversed` when the track drives it
  // from 1 to 0.
  bool reversed = false;

  glm::vec3 local(float t) const {
    if (shape == Shape::Straight)
      return glm::vec3(
          0.0f, track::kRoadHalfThickness,
          -static_cast<float>(track::kHalfPieceLength) + static_cast<float>(track::kPieceLength) * t);
    const float phi = t * kQuarterTurn;
    const float r = curveMiddleRadius(t);
    const float x = track::kCurveCentreX - r * std::sin(phi);
    const float z = track::kCurveCentreZ - r * std::cos(phi);
    return glm::vec3(shape == Shape::LeftCurve ? -x : x, track::kRoadHalfThickness, z);
  }
  glm::vec3 world(float t) const {
    const glm::vec3 p = local(t);
    const btVector3 w = placement * btVector3(p.x, p.y, p.z);
    return glm::vec3(w.x(), w.y(), w.z());
  }
  float length() const {
    return shape == Shape::Straight ? static_cast<float>(track::kPieceLength)
                                    : track::kCurveRadius * kQuarterTurn;
  }
  CentrePoint at(float along) const {
    const float len = length();
    along = std::clamp(along, 0.0f, len);
    const float u = along / len;
    const float t = reversed ? 1.0f - u : u;
    const float step = 0.5f / static_cast<float>(kSamples);
    const float t0 = std::max(t - step, 0.0f), t1 = std::min(t + step, 1.0f);
    glm::vec3 heading = world(t1) - world(t0);
    if (reversed) heading = -heading;
    heading.y = 0.0f;
    CentrePoint point;
    point.position = world(t);
    point.heading = glm::normalize(heading);
    point.along = along;
    point.length = len;
    return point;
  }
};

}  // namespace

const btCollisionObject* roadBody(SceneNode* piece);

namespace {

Road roadOf(SceneNode* piece) {
  Road road;
  const btCollisionObject* body = roadBody(piece);
  road.placement = body->getWorldTransform();
  const btCollisionShape* shape = body->getCollisionShape();
  if (shape->isCompound())
    road.shape = shape->getLocalScaling().x() < 0.0f ? Shape::LeftCurve : Shape::RightCurve;
  // The track only ever heads +z or +x: its entry is the end with the smaller x + z.
  const glm::vec3 a = road.world(0.0f), b = road.world(1.0f);
  road.reversed = b.x + b.z < a.x + a.z;
  return road;
}

}  // namespace

const btCollisionObject* roadBody(SceneNode* piece) {
  for (PhysicsObject* object : piece->getPhysicsObjects()) {
    if (object->getTypeTag() != TypeTag::Street) continue;
    const int type = object->getCollisionObject()->getCollisionShape()->getShapeType();
    if (type == BOX_SHAPE_PROXYTYPE || type == COMPOUND_SHAPE_PROXYTYPE) return object->getCollisionObject();
  }
  return piece->getPhysicsObjects().front()->getCollisionObject();
}

CentrePoint centrePointAt(SceneNode* piece, float along) { return roadOf(piece).at(along); }

CentrePoint nearestCentrePoint(SceneNode* piece, glm::vec3 at) {
  const Road road = roadOf(piece);
  const float len = road.length();
  float best = 0.0f, bestDistance = 1e30f;
  const auto tryAlong = [&](float along) {
    const glm::vec3 p = road.at(along).position;
    const float d = glm::length(glm::vec2(p.x - at.x, p.z - at.z));
    if (d < bestDistance) {
      bestDistance = d;
      best = along;
    }
  };
  // Coarse along the whole line, then finely about the nearest sample.
  const float step = len / static_cast<float>(kSamples);
  for (int i = 0; i <= kSamples; ++i) tryAlong(step * static_cast<float>(i));
  const float around = best;
  for (int i = -32; i <= 32; ++i)
    tryAlong(std::clamp(around + step * static_cast<float>(i) / 32.0f, 0.0f, len));
  return road.at(best);
}
