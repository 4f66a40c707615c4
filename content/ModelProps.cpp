#include "ModelProps.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "ModelShapes.h"

namespace content {

namespace {

glm::mat3 rotationX(float degrees) {
  return glm::mat3(glm::rotate(glm::mat4(1.0f), glm::radians(degrees), glm::vec3(1, 0, 0)));
}

// Ellipsoid stretched between two points (a limb): radius `r` across, reaching `r` * 0.4 past
// each end.
void addLimb(ModelMesh& mesh, glm::vec3 a, glm::vec3 b, float r, int slices, int stacks) {
  const glm::vec3 axis = glm::normalize(b - a);
  const glm::vec3 helper = std::fabs(axis.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
  const glm::vec3 e1 = glm::normalize(glm::cross(axis, helper));
  const glm::vec3 e2 = glm::cross(e1, axis);
  const glm::mat3 axes(e1, axis, e2);
  addEllipsoid(mesh, 0.5f * (a + b), glm::vec3(r, 0.5f * glm::length(b - a) + 0.4f * r, r), axes, slices,
               stacks);
}

// Solid of revolution about the y axis through (x, z): profile points (radius, y) from bottom to
// top, flat-shaded; v runs with y from `vLow` at y = yLow to `vHigh` at y = yHigh.
void addLathe(ModelMesh& mesh, glm::vec2 axisXZ, const std::vector<glm::vec2>& profile, int segments,
              float yLow, float yHigh, float vLow, float vHigh) {
  auto vOf = [&](float y) { return vLow + (vHigh - vLow) * (y - yLow) / (yHigh - yLow); };
  for (size_t k = 0; k + 1 < profile.size(); ++k) {
    const glm::vec2 p = profile[k], q = profile[k + 1];
    for (int i = 0; i < segments; ++i) {
      const float a0 = 2.0f * kPi * i / segments, a1 = 2.0f * kPi * (i + 1) / segments;
      auto at = [&](glm::vec2 rp, float a) {
        return glm::vec3(axisXZ.x + rp.x * std::sin(a), rp.y, axisXZ.y - rp.x * std::cos(a));
      };
      const float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
      const float am = 0.5f * (a0 + a1);
      const glm::vec3 radial(std::sin(am), 0.0f, -std::cos(am));
      const glm::vec2 edge = q - p;
      const glm::vec3 outward = edge.y * radial - edge.x * glm::vec3(0, 1, 0);
      mesh.flatQuad(at(p, a0), at(p, a1), at(q, a1), at(q, a0), {u0, vOf(p.y)}, {u1, vOf(p.y)},
                    {u1, vOf(q.y)}, {u0, vOf(q.y)}, outward);
    }
  }
}

}  // namespace

ModelMesh buildCube() {
  ModelMesh mesh;
  addBox(mesh, glm::vec3(-1.0f), glm::vec3(1.0f));
  return mesh;
}

ModelMesh buildShip() {
  ModelMesh mesh;
  // Hull: a loft of nine sections from the nose (z = -5) to the tail (z = 4.9).
  struct Section {
    float z, halfWidth, bottom, top;
  };
  const Section sections[] = {
      {-5.0f, 0.08f, 1.02f, 1.08f}, {-4.3f, 0.45f, 0.90f, 1.20f}, {-3.2f, 0.85f, 0.82f, 1.32f},
      {-1.8f, 1.15f, 0.78f, 1.42f}, {-0.2f, 1.30f, 0.76f, 1.48f}, {1.6f, 1.35f, 0.76f, 1.50f},
      {3.2f, 1.30f, 0.78f, 1.48f},  {4.4f, 1.15f, 0.82f, 1.42f},  {4.9f, 1.00f, 0.86f, 1.36f}};
  std::vector<std::vector<glm::vec3>> rings;
  std::vector<glm::vec3> centres;
  for (const Section& s : sections) {
    const float w = s.halfWidth, b = s.bottom, t = s.top, z = s.z;
    const float chine = b + 0.4f * (t - b);
    rings.push_back({{0, b, z},
                     {0.7f * w, b + 0.03f, z},
                     {w, chine, z},
                     {0.75f * w, t - 0.05f, z},
                     {0.3f * w, t, z},
                     {-0.3f * w, t, z},
                     {-0.75f * w, t - 0.05f, z},
                     {-w, chine, z},
                     {-0.7f * w, b + 0.03f, z}});
    centres.push_back({0, 0.5f * (b + t), z});
  }
  addLoft(mesh, rings, centres, true, true);
  // Canopy over the front half.
  addEllipsoid(mesh, {0.0f, 1.42f, -1.3f}, {0.52f, 0.40f, 1.6f}, glm::mat3(1.0f), 14, 8);
  for (float side : {1.0f, -1.0f}) {
    // Swept wings, thin diamond sections from inside the hull to the tip.
    addLoft(mesh,
            {{{side * 1.0f, 1.04f, -1.2f},
              {side * 1.0f, 1.13f, 1.4f},
              {side * 1.0f, 1.04f, 3.8f},
              {side * 1.0f, 0.95f, 1.4f}},
             {{side * 2.45f, 1.02f, 2.9f},
              {side * 2.45f, 1.06f, 3.55f},
              {side * 2.5f, 1.02f, 4.3f},
              {side * 2.45f, 0.98f, 3.55f}}},
            {{side * 1.0f, 1.04f, 1.3f}, {side * 2.46f, 1.02f, 3.6f}}, false, true);
    // Tail fins, leaning outward.
    addLoft(mesh,
            {{{side * 0.9f, 1.38f, 2.9f},
              {side * 0.98f, 1.38f, 3.9f},
              {side * 0.9f, 1.38f, 4.8f},
              {side * 0.82f, 1.38f, 3.9f}},
             {{side * 1.02f, 1.9f, 4.15f},
              {side * 1.05f, 1.9f, 4.5f},
              {side * 1.02f, 1.9f, 4.9f},
              {side * 0.99f, 1.9f, 4.5f}}},
            {{side * 0.9f, 1.38f, 3.9f}, {side * 1.02f, 1.9f, 4.5f}}, false, true);
    // Engine pods along the flanks, nozzles flush with the tail.
    addFrustum(mesh, {side * 0.72f, 1.08f, 2.2f}, {side * 0.72f, 1.08f, 5.0f}, 0.16f, 0.26f, 10, true, true);
    // Hover pads under the hull.
    addBox(mesh, {side * 0.95f - 0.3f, 0.72f, -3.0f}, {side * 0.95f + 0.3f, 0.8f, -1.6f});
    addBox(mesh, {side * 1.0f - 0.3f, 0.72f, 2.2f}, {side * 1.0f + 0.3f, 0.8f, 3.6f});
  }
  return mesh;
}

ModelMesh buildSky() {
  constexpr float radius = 250.0f;
  constexpr int slices = 32, stacks = 16;
  auto vertex = [&](int i, int j) {
    // World direction: azimuth grows to the right of a viewer, latitude upwards. The image's
    // middle column (where the sun, the moon and the volcano are painted) lies towards (+x, +z),
    // ahead of a track that only ever heads +z or +x.
    const float azimuth = 2.0f * kPi * static_cast<float>(i) / slices + 0.75f * kPi;
    const float latitude = kPi * (static_cast<float>(j) / stacks - 0.5f);
    const glm::vec3 world(-std::sin(azimuth) * std::cos(latitude), std::sin(latitude),
                          std::cos(azimuth) * std::cos(latitude));
    // The sky is drawn turned by half a turn about x: model (x, -y, -z) shows at world (x, y, z).
    const glm::vec3 model(world.x, -world.y, -world.z);
    return ModelVertex{radius * model, -model,
                       glm::vec2(static_cast<float>(i) / slices, static_cast<float>(j) / stacks)};
  };
  ModelMesh mesh;
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i)
      mesh.smoothQuad(vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1), vertex(i, j + 1));
  return mesh;
}

ModelMesh buildPortal() {
  // Rounded rectangular section (radius from the centre, z across), counter-clockwise.
  const std::vector<glm::vec2> profile = {{58.0f, -2.0f}, {59.5f, -3.0f}, {66.5f, -3.0f}, {68.0f, -2.0f},
                                          {68.0f, 2.0f},  {66.5f, 3.0f},  {59.5f, 3.0f},  {58.0f, 2.0f}};
  float perimeter = 0.0f;
  for (size_t k = 0; k < profile.size(); ++k)
    perimeter += glm::length(profile[(k + 1) % profile.size()] - profile[k]);
  constexpr int segments = 72;
  constexpr float repeats = 8.0f;  // the ring texture goes round eight times
  std::vector<SweepStation> stations;
  for (int i = 0; i <= segments; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i % segments) / segments;
    stations.push_back({glm::vec3(0.0f),
                        {std::cos(a), std::sin(a), 0.0f},
                        {0, 0, 1},
                        repeats * static_cast<float>(i) / segments});
  }
  ModelMesh mesh;
  addSweep(mesh, stations, profile, 1.0f, perimeter, false);
  // Four studs across the rim, so the spin shows.
  for (int k = 0; k < 4; ++k) {
    const float a = 0.5f * kPi * k + 0.25f * kPi;
    const glm::vec3 c(63.0f * std::cos(a), 63.0f * std::sin(a), 0.0f);
    addEllipsoid(mesh, c, {3.2f, 3.2f, 3.6f}, glm::mat3(1.0f), 10, 6);
  }
  return mesh;
}

ModelMesh buildTotemPole() {
  // Built upright (y up) beside the ring at x = 80, base below the road, then mirrored in y for
  // the race's root node, whose frame mirrors y.
  ModelMesh upright;
  const glm::vec2 axis(80.0f, 0.0f);
  const float low = -30.0f, high = 35.0f;
  const std::vector<glm::vec2> profile = {{0.2f, -30.0f}, {2.4f, -20.0f}, {3.0f, -16.0f}, {3.4f, -15.0f},
                                          {3.4f, -4.0f},  {3.0f, -3.0f},  {3.6f, -2.0f},  {3.6f, 9.0f},
                                          {3.1f, 10.0f},  {3.4f, 11.0f},  {3.4f, 22.0f},  {3.0f, 23.0f},
                                          {3.2f, 24.0f},  {3.2f, 33.0f},  {2.4f, 34.5f},  {0.0f, 35.0f}};
  addLathe(upright, axis, profile, 10, low, high, 0.0f, 1.0f);
  // Carved faces on the side towards oncoming traffic (-z): a beak and two eyes per head.
  const float heads[] = {-9.5f, 3.5f, 16.5f, 28.5f};
  for (float y : heads) {
    addLoft(upright,
            {{{axis.x - 1.0f, y - 1.5f, -3.0f},
              {axis.x + 1.0f, y - 1.5f, -3.0f},
              {axis.x + 1.0f, y + 0.8f, -3.0f},
              {axis.x - 1.0f, y + 0.8f, -3.0f}},
             {{axis.x - 0.2f, y - 1.6f, -6.2f},
              {axis.x + 0.2f, y - 1.6f, -6.2f},
              {axis.x + 0.2f, y - 1.2f, -6.2f},
              {axis.x - 0.2f, y - 1.2f, -6.2f}}},
            {{axis.x, y - 0.35f, -3.0f}, {axis.x, y - 1.4f, -6.2f}}, false, true);
    for (float side : {-1.0f, 1.0f})
      addEllipsoid(upright, {axis.x + side * 1.5f, y + 2.0f, -3.2f}, {0.8f, 0.6f, 0.5f}, glm::mat3(1.0f), 8,
                   5);
  }
  // Spread wings on the top figure.
  for (float side : {-1.0f, 1.0f})
    addLoft(upright,
            {{{axis.x + side * 2.5f, 27.0f, -0.9f},
              {axis.x + side * 2.5f, 27.0f, 0.9f},
              {axis.x + side * 2.5f, 32.0f, 0.9f},
              {axis.x + side * 2.5f, 32.0f, -0.9f}},
             {{axis.x + side * 11.0f, 31.0f, -0.4f},
              {axis.x + side * 11.0f, 31.0f, 0.4f},
              {axis.x + side * 11.0f, 34.0f, 0.4f},
              {axis.x + side * 11.0f, 34.0f, -0.4f}}},
            {{axis.x + side * 2.5f, 29.5f, 0.0f}, {axis.x + side * 11.0f, 32.5f, 0.0f}}, false, true);
  ModelMesh mesh;
  mesh.append(upright, glm::scale(glm::mat4(1.0f), glm::vec3(1, -1, 1)));
  return mesh;
}

ModelMesh buildWindWheelPole() {
  ModelMesh mesh;
  const std::vector<glm::vec2> profile = {{0.0f, -20.0f}, {0.75f, -20.0f}, {0.75f, -19.2f}, {0.6f, -18.8f},
                                          {0.52f, 0.0f},  {0.42f, 19.6f},  {0.0f, 19.7f}};
  addLathe(mesh, glm::vec2(0.0f), profile, 12, -20.0f, 20.0f, 0.0f, 1.0f);
  // Nacelle: streamlined housing from behind the tower to the hub at (0.75, 20, 0).
  addEllipsoid(mesh, {0.25f, 20.0f, 0.0f}, {0.95f, 0.42f, 0.4f}, glm::mat3(1.0f), 12, 7);
  return mesh;
}

ModelMesh buildWindWheelBlade() {
  ModelMesh mesh;
  // Hub share and its nose cone towards -y.
  addEllipsoid(mesh, {0.0f, 0.0f, 0.0f}, {0.5f, 0.55f, 0.5f}, glm::mat3(1.0f), 10, 6);
  addFrustum(mesh, {0.0f, -0.4f, 0.0f}, {0.0f, -1.1f, 0.0f}, 0.42f, 0.05f, 10, false, true);
  // Blade: lens-shaped sections across the spin plane, twisted from root to tip.
  struct Station {
    float x, chord, twist;
  };
  const Station stations[] = {{0.3f, 0.7f, 22.0f}, {1.5f, 1.45f, 18.0f}, {4.0f, 1.3f, 12.0f},
                              {8.0f, 1.0f, 8.0f},  {12.0f, 0.7f, 5.0f},  {16.0f, 0.22f, 3.0f}};
  std::vector<std::vector<glm::vec3>> rings;
  std::vector<glm::vec3> centres;
  for (const Station& s : stations) {
    const float c = s.chord, t = 0.12f * c + 0.03f;
    const glm::mat3 twist = rotationX(s.twist);
    std::vector<glm::vec3> ring;
    const glm::vec2 section[] = {{-0.45f * c, 0.0f}, {-0.2f * c, 0.5f * t}, {0.2f * c, 0.35f * t},
                                 {0.55f * c, 0.0f},  {0.2f * c, -0.3f * t}, {-0.2f * c, -0.4f * t}};
    for (const glm::vec2& p : section) ring.push_back(glm::vec3(s.x, 0, 0) + twist * glm::vec3(0, p.y, p.x));
    rings.push_back(ring);
    centres.push_back({s.x, 0.0f, 0.0f});
  }
  addLoft(mesh, rings, centres, true, true);
  return mesh;
}

ModelMesh buildApe() {
  ModelMesh mesh;
  const glm::mat3 none(1.0f);
  // Torso leaning forward, belly, head with brow, muzzle, ears and eyes.
  addEllipsoid(mesh, {0.0f, 0.6f, 0.0f}, {1.6f, 1.9f, 1.2f}, rotationX(-15.0f), 16, 10);
  addEllipsoid(mesh, {0.0f, 0.1f, -0.55f}, {1.2f, 1.3f, 0.8f}, none, 12, 8);
  addEllipsoid(mesh, {0.0f, 2.85f, -0.55f}, {0.95f, 0.9f, 0.9f}, none, 14, 9);
  addEllipsoid(mesh, {0.0f, 3.15f, -1.22f}, {0.82f, 0.22f, 0.32f}, none, 10, 6);
  addEllipsoid(mesh, {0.0f, 2.5f, -1.28f}, {0.62f, 0.45f, 0.45f}, none, 12, 7);
  for (float side : {-1.0f, 1.0f}) {
    addEllipsoid(mesh, {side * 0.95f, 2.95f, -0.45f}, {0.14f, 0.35f, 0.28f}, none, 8, 5);
    addEllipsoid(mesh, {side * 0.35f, 2.92f, -1.38f}, {0.13f, 0.13f, 0.1f}, none, 8, 5);
    // Long arms reaching the ground, short bent legs.
    const glm::vec3 shoulder(side * 1.35f, 1.75f, -0.1f), elbow(side * 2.0f, -0.3f, -0.45f);
    const glm::vec3 wrist(side * 2.0f, -2.3f, -0.6f);
    addLimb(mesh, shoulder, elbow, 0.52f, 10, 7);
    addLimb(mesh, elbow, wrist, 0.44f, 10, 7);
    addEllipsoid(mesh, {side * 2.0f, -2.75f, -0.65f}, {0.45f, 0.35f, 0.55f}, none, 10, 6);
    const glm::vec3 hip(side * 0.8f, -1.0f, 0.1f), knee(side * 1.05f, -2.2f, -0.4f);
    const glm::vec3 ankle(side * 1.0f, -3.0f, 0.0f);
    addLimb(mesh, hip, knee, 0.58f, 10, 7);
    addLimb(mesh, knee, ankle, 0.42f, 10, 7);
    addEllipsoid(mesh, {side * 1.0f, -3.15f, -0.35f}, {0.45f, 0.18f, 0.75f}, none, 10, 6);
  }
  return mesh;
}

}  // namespace content
