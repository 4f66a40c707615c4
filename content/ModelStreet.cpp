#include "ModelStreet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ModelShapes.h"
#include "measures/TrackMeasures.h"

namespace content {

namespace {

// Straight pieces: 80 wide, 480 long, centred on the origin, driven along +z.
constexpr float kHalfWidth = static_cast<float>(track::kHalfRoadWidth);
constexpr float kHalfLength = static_cast<float>(track::kHalfPieceLength);
// Texture tiles: the road image repeats every 80 units along the road; walls every 16.
constexpr float kRoadTile = 80.0f;
constexpr float kWallTile = 16.0f;

// Wall cross-section (s across the wall, y up), counter-clockwise. A straight's wall is 4 thick,
// centred on the road edge, and stands (after its lift by 3) from y = -1 to 13.5. It is convex,
// so the convex hull the game collides with is the wall as drawn.
const std::vector<glm::vec2>& wallProfile() {
  static const std::vector<glm::vec2> profile = {{-2.0f, -4.0f}, {2.0f, -4.0f},  {2.0f, 8.5f},
                                                 {1.2f, 10.5f},  {-1.2f, 10.5f}, {-2.0f, 8.5f}};
  return profile;
}

// Curve border cross-section: s = 0 on the floor's edge, s = 2 on the road side. Its road-side
// face lines up with the straights' walls where the pieces join, and its drawn top with theirs.
const std::vector<glm::vec2>& borderProfile() {
  static const std::vector<glm::vec2> profile = {
      {0.0f, -0.5f}, {2.0f, -0.5f}, {2.0f, 12.0f}, {1.2f, 14.0f}, {0.0f, 14.0f}};
  return profile;
}

// ---- The curve's floor -------------------------------------------------------------------
// A curve's only floor is the compound of six 2-thick boxes of the track measures, laid along
// the right curve's bend; the left curve's floor is its mirror image in x.
bool overFloor(float x, float z) {
  for (const track::CurveFloorBox& box : track::kCurveFloorBoxes) {
    const float t = box.degrees * kPi / 180.0f;
    const float dx = x - box.centreX, dz = z - box.centreZ;
    const float along = dx * std::cos(t) - dz * std::sin(t);
    const float across = dx * std::sin(t) + dz * std::cos(t);
    if (std::fabs(along) <= box.halfX && std::fabs(across) <= box.halfZ) return true;
  }
  return false;
}

// Polar frame of the right curve: angle phi from the entry (0) to the exit (pi/2), radius r about
// the bend's centre (240, 240). The straights' road is r = 400 .. 480 at both ends.
constexpr float kInnerEnd = track::kCurveInnerRadius;
constexpr float kOuterEnd = track::kCurveOuterRadius;
glm::vec2 polar(float phi, float r) {
  return {track::kCurveCentreX - r * std::cos(phi), track::kCurveCentreZ - r * std::sin(phi)};
}

bool covered(float phi, float r) {
  const glm::vec2 p = polar(phi, r);
  return overFloor(p.x, p.y);
}

// Edge of the covered band along the ray at `phi`, starting from a covered radius and moving in
// direction `step` (+1 outward, -1 inward); found to a thousandth.
float floorEdge(float phi, float start, float step) {
  float inside = start, outside = start;
  while (covered(phi, outside)) outside += step * 0.5f;
  inside = outside - step * 0.5f;
  for (int i = 0; i < 40; ++i) {
    const float middle = 0.5f * (inside + outside);
    (covered(phi, middle) ? inside : outside) = middle;
  }
  return inside;
}

// The visible road's edges. Each pulls in from the straights' edge (400 inner, 480 outer) by a
// smooth bump that is flat where the pieces join, keeping clear of the floor's edges: the outer
// edge must come in early (the floor's outer edge leaves r = 480 near 10 degrees) and by about 40
// at mid-bend; the inner edge may follow the floor inward by up to 38.
constexpr double kOuterPull = 43.0, kOuterPower = 1.5;
constexpr double kInnerPull = 38.0, kInnerPower = 2.0;

float outerEdge(float phi) {
  const double s = std::max(0.0, std::sin(2.0 * static_cast<double>(phi)));
  return static_cast<float>(kOuterEnd - kOuterPull * std::pow(s, kOuterPower));
}
float innerEdge(float phi) {
  const double s = std::max(0.0, std::sin(2.0 * static_cast<double>(phi)));
  return static_cast<float>(kInnerEnd - kInnerPull * std::pow(s, kInnerPower));
}

// Angles at which the edges are checked against the floor and the stations are taken from.
constexpr int kGrid = 1800;
float gridPhi(int i) { return 0.5f * kPi * static_cast<float>(i) / kGrid; }

bool edgesOverFloor() {
  for (int i = 0; i <= kGrid; ++i) {
    const float phi = gridPhi(i);
    if (outerEdge(phi) > floorEdge(phi, 420.0f, 1.0f) + 1e-3f) return false;
    if (innerEdge(phi) < floorEdge(phi, 420.0f, -1.0f) - 1e-3f) return false;
  }
  return true;
}

struct CurveEdges {
  std::vector<float> inner, outer;  // kGrid + 1 samples
  bool ok = true;
};

CurveEdges computeEdges() {
  CurveEdges edges;
  for (int i = 0; i <= kGrid; ++i) {
    edges.inner.push_back(innerEdge(gridPhi(i)));
    edges.outer.push_back(outerEdge(gridPhi(i)));
  }
  edges.ok = edgesOverFloor();
  return edges;
}

const CurveEdges& curveEdges() {
  static const CurveEdges edges = computeEdges();
  return edges;
}

// Stations along the bend; the grid holds every station exactly.
constexpr int kStations = 72;
constexpr int kGridPerStation = kGrid / kStations;
// Tiles of the road texture along the bend (the centre line is about 691 long).
constexpr float kCurveTiles = 9.0f;

glm::vec3 curvePoint(int side, float phi, float r, float y) {
  const glm::vec2 p = polar(phi, r);
  return {static_cast<float>(side) * p.x, y, p.y};
}
// Direction of growing radius at `phi`.
glm::vec3 radial(int side, float phi) {
  return {static_cast<float>(side) * -std::cos(phi), 0.0f, -std::sin(phi)};
}

}  // namespace

ModelMesh buildStraightRoad() {
  ModelMesh mesh;
  const int across = 4, along = 6;
  for (int j = 0; j < along; ++j) {
    const float z0 = -kHalfLength + 2.0f * kHalfLength * j / along;
    const float z1 = -kHalfLength + 2.0f * kHalfLength * (j + 1) / along;
    const float v0 = (z0 + kHalfLength) / kRoadTile, v1 = (z1 + kHalfLength) / kRoadTile;
    for (int i = 0; i < across; ++i) {
      const float x0 = -kHalfWidth + 2.0f * kHalfWidth * i / across;
      const float x1 = -kHalfWidth + 2.0f * kHalfWidth * (i + 1) / across;
      // Seen from above, u grows to the driver's right (-x) and v along the driving direction.
      const float u0 = (kHalfWidth - x0) / (2 * kHalfWidth), u1 = (kHalfWidth - x1) / (2 * kHalfWidth);
      mesh.flatQuad({x0, kRoadTop, z0}, {x1, kRoadTop, z0}, {x1, kRoadTop, z1}, {x0, kRoadTop, z1}, {u0, v0},
                    {u1, v0}, {u1, v1}, {u0, v1}, {0, 1, 0});
    }
    mesh.flatQuad({-kHalfWidth, kRoadBottom, z0}, {kHalfWidth, kRoadBottom, z0},
                  {kHalfWidth, kRoadBottom, z1}, {-kHalfWidth, kRoadBottom, z1}, {1, v0}, {0, v0}, {0, v1},
                  {1, v1}, {0, -1, 0});
    for (float x : {-kHalfWidth, kHalfWidth})
      mesh.flatQuad({x, kRoadBottom, z0}, {x, kRoadTop, z0}, {x, kRoadTop, z1}, {x, kRoadBottom, z1}, {0, v0},
                    {0.025f, v0}, {0.025f, v1}, {0, v1}, {x, 0, 0});
  }
  return mesh;
}

ModelMesh buildStraightWall() {
  ModelMesh mesh;
  std::vector<SweepStation> stations;
  const int segments = 4;  // few vertices: the hull of a mesh this small takes every one of them
  for (int j = 0; j <= segments; ++j) {
    const float z = -kHalfLength + 2.0f * kHalfLength * j / segments;
    stations.push_back({{0, 0, z}, {1, 0, 0}, {0, 1, 0}, z + kHalfLength});
  }
  addSweep(mesh, stations, wallProfile(), kWallTile, kWallTile, true);
  return mesh;
}

ModelMesh buildBackWall() {
  ModelMesh mesh;
  const float halfSpan = kHalfWidth + 2.0f;  // reaches into the side walls: no gap at the corners
  std::vector<SweepStation> stations;
  for (int j = 0; j <= 2; ++j) {
    const float x = -halfSpan + halfSpan * j;
    stations.push_back({{x, 0, 0}, {0, 0, 1}, {0, 1, 0}, x + halfSpan});
  }
  addSweep(mesh, stations, wallProfile(), kWallTile, kWallTile, true);
  return mesh;
}

ModelMesh buildCurveRoad(int side) {
  const CurveEdges& edges = curveEdges();
  ModelMesh mesh;
  const int across = 4;
  for (int s = 0; s < kStations; ++s) {
    const int g0 = s * kGridPerStation, g1 = (s + 1) * kGridPerStation;
    const float phi0 = gridPhi(g0), phi1 = gridPhi(g1);
    const float v0 = kCurveTiles * s / kStations, v1 = kCurveTiles * (s + 1) / kStations;
    auto at = [&](int g, float phi, float t, float y) {
      return curvePoint(side, phi, edges.outer[g] + t * (edges.inner[g] - edges.outer[g]), y);
    };
    for (int i = 0; i < across; ++i) {
      // t runs from the far edge (0) to the near one (1); u grows to the driver's right, which
      // is the near edge in the right curve and the far edge in the left one.
      const float t0 = static_cast<float>(i) / across, t1 = static_cast<float>(i + 1) / across;
      const float u0 = side > 0 ? t0 : 1.0f - t0, u1 = side > 0 ? t1 : 1.0f - t1;
      mesh.flatQuad(at(g0, phi0, t0, kRoadTop), at(g0, phi0, t1, kRoadTop), at(g1, phi1, t1, kRoadTop),
                    at(g1, phi1, t0, kRoadTop), {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {0, 1, 0});
    }
    mesh.flatQuad(at(g0, phi0, 0, kRoadBottom), at(g0, phi0, 1, kRoadBottom), at(g1, phi1, 1, kRoadBottom),
                  at(g1, phi1, 0, kRoadBottom), {0, v0}, {1, v0}, {1, v1}, {0, v1}, {0, -1, 0});
    for (float t : {0.0f, 1.0f}) {
      const glm::vec3 outward = (t == 0.0f ? 1.0f : -1.0f) * (radial(side, phi0) + radial(side, phi1));
      mesh.flatQuad(at(g0, phi0, t, kRoadBottom), at(g0, phi0, t, kRoadTop), at(g1, phi1, t, kRoadTop),
                    at(g1, phi1, t, kRoadBottom), {0, v0}, {0.025f, v0}, {0.025f, v1}, {0, v1}, outward);
    }
  }
  return mesh;
}

ModelMesh buildCurveBorder(int side, bool inner) {
  const CurveEdges& edges = curveEdges();
  std::vector<SweepStation> stations;
  float length = 0.0f;
  glm::vec3 previous(0.0f);
  for (int s = 0; s <= kStations; ++s) {
    const int g = s * kGridPerStation;
    const float phi = gridPhi(g);
    const float r = inner ? edges.inner[g] : edges.outer[g];
    const glm::vec3 origin = curvePoint(side, phi, r, 0.0f);
    if (s > 0) length += glm::length(origin - previous);
    previous = origin;
    // The profile's s axis points from the floor's edge towards the road.
    const glm::vec3 towardRoad = (inner ? 1.0f : -1.0f) * radial(side, phi);
    stations.push_back({origin, towardRoad, {0, 1, 0}, length});
  }
  ModelMesh mesh;
  addSweep(mesh, stations, borderProfile(), kWallTile, kWallTile, true);
  return mesh;
}

bool curveFloorFits() { return curveEdges().ok; }

}  // namespace content
