/*
 * Builds boxes, ellipsoids, frustums, sweeps and lofts by computing corner positions and adding
 * the faces to the caller's mesh, whose earlier contents stay. Flat faces go in with a rough
 * outward direction, and curved ones with a normal at each corner. The mesh turns the winding to
 * match, so a shape only has to list a face's corners in order around its edge. The outward hint
 * must therefore point to the right side, or the face ends up inside out.
 */
#include "ModelShapes.h"

#include <cmath>

namespace content {

void addBox(ModelMesh& mesh, glm::vec3 low, glm::vec3 high) {
  const glm::vec3 centre = 0.5f * (low + high);
  // Bits 1, 2 and 4 of the index pick the high side in x, y and z: corner 5 is high x, low y, high
  // z.
  auto corner = [&](int i) {
    return glm::vec3((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z);
  };
  // Each face: four corner indices around it, and its outward axis.
  const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                           {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& f : faces) {
    const glm::vec3 a = corner(f[0]), b = corner(f[1]), c = corner(f[2]), d = corner(f[3]);
    const glm::vec3 faceCentre = 0.25f * (a + b + c + d);
    // The direction from box centre to face centre is outward even if low and high are exchanged
    // on an axis.
    mesh.flatQuad(a, b, c, d, {0, 0}, {1, 0}, {1, 1}, {0, 1}, faceCentre - centre);
  }
}

void addEllipsoid(ModelMesh& mesh, glm::vec3 centre, glm::vec3 radii, const glm::mat3& axes, int slices,
                  int stacks) {
  // At i = slices the vertex comes back to the start of the circle but with u = 1, so the last
  // slice does not run the texture backwards.
  auto vertex = [&](int i, int j) {
    const float theta = kPi * (static_cast<float>(j) / stacks - 0.5f);  // latitude
    const float phi = 2.0f * kPi * static_cast<float>(i) / slices;      // longitude
    const glm::vec3 unit(std::cos(theta) * std::cos(phi), std::sin(theta), -std::cos(theta) * std::sin(phi));
    ModelVertex v;
    v.position = centre + axes * (unit * radii);
    // Dividing by the radii gives the true surface normal, where multiplying would lean it the
    // wrong way. With radii (2,1,1), the unit direction (0.71,0.71,0) gives (0.35,0.71,0) before
    // normalizing. `axes` must be a rotation for this to hold, and no radius may be zero.
    v.normal = glm::normalize(axes * (unit / radii));
    v.uv = glm::vec2(static_cast<float>(i) / slices, static_cast<float>(j) / stacks);
    return v;
  };
  // The first and last stacks shrink to a point at the poles, so one half of each quad there
  // collapses and is dropped by the mesh.
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i)
      mesh.smoothQuad(vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1), vertex(i, j + 1));
}

void addFrustum(ModelMesh& mesh, glm::vec3 a, glm::vec3 b, float ra, float rb, int segments, bool capA,
                bool capB) {
  // The ends must differ, as both this and the slope divide by their distance.
  const glm::vec3 axis = glm::normalize(b - a);
  // The helper must not be parallel to the axis, or the cross product below would vanish; a nearly
  // vertical axis therefore uses x instead of y.
  const glm::vec3 helper = std::fabs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 e1 = glm::normalize(glm::cross(helper, axis));
  const glm::vec3 e2 = glm::cross(axis, e1);
  // Tilts the side normals towards the narrower end: radii 0.42 and 0.05 over a length of 0.7 give
  // about 0.53.
  const float slope = (ra - rb) / glm::length(b - a);
  auto ring = [&](int i, glm::vec3 base, float radius, float v) {
    const float angle = 2.0f * kPi * static_cast<float>(i) / segments;
    const glm::vec3 radial = std::cos(angle) * e1 + std::sin(angle) * e2;
    return ModelVertex{base + radius * radial, glm::normalize(radial + slope * axis),
                       glm::vec2(static_cast<float>(i) / segments, v)};
  };
  for (int i = 0; i < segments; ++i) {
    mesh.smoothQuad(ring(i, a, ra, 0), ring(i + 1, a, ra, 0), ring(i + 1, b, rb, 1), ring(i, b, rb, 1));
    // Caps are fans of flat triangles about the end's centre, so the rim stays a hard edge. An end
    // of radius zero is a cone's tip and needs none.
    if (capA && ra > 0.0f)
      mesh.flatTriangle(a, ring(i, a, ra, 0).position, ring(i + 1, a, ra, 0).position, {0.5f, 0.5f}, {0, 0},
                        {1, 0}, -axis);
    if (capB && rb > 0.0f)
      mesh.flatTriangle(b, ring(i, b, rb, 1).position, ring(i + 1, b, rb, 1).position, {0.5f, 0.5f}, {0, 1},
                        {1, 1}, axis);
  }
}

void addSweep(ModelMesh& mesh, const std::vector<SweepStation>& stations,
              const std::vector<glm::vec2>& profile, float uTile, float vTile, bool caps) {
  const size_t n = profile.size();
  // One entry more than there are corners, so the closing edge ends at the full perimeter instead
  // of falling back to 0.
  std::vector<float> around(n + 1, 0.0f);
  for (size_t k = 0; k < n; ++k) around[k + 1] = around[k] + glm::length(profile[(k + 1) % n] - profile[k]);
  auto place = [](const SweepStation& s, glm::vec2 p) { return s.origin + p.x * s.side + p.y * s.up; };
  for (size_t i = 0; i + 1 < stations.size(); ++i) {
    const SweepStation& s0 = stations[i];
    const SweepStation& s1 = stations[i + 1];
    for (size_t k = 0; k < n; ++k) {
      const glm::vec2 p = profile[k], q = profile[(k + 1) % n];
      // The edge turned clockwise by a quarter, which points outward only for a counter-clockwise
      // profile: the edge (0,0) to (1,0) gives (0,-1).
      const glm::vec2 edgeNormal(q.y - p.y, -(q.x - p.x));
      // Adding both stations' axes gives the direction midway along a bend; its length does not
      // matter.
      const glm::vec3 outward = edgeNormal.x * (s0.side + s1.side) + edgeNormal.y * (s0.up + s1.up);
      const float u0 = s0.pathLength / uTile, u1 = s1.pathLength / uTile;
      const float v0 = around[k] / vTile, v1 = around[k + 1] / vTile;
      mesh.flatQuad(place(s0, p), place(s1, p), place(s1, q), place(s0, q), {u0, v0}, {u1, v0}, {u1, v1},
                    {u0, v1}, outward);
    }
  }
  if (!caps || stations.size() < 2) return;
  for (int end = 0; end < 2; ++end) {
    const SweepStation& s = end == 0 ? stations.front() : stations.back();
    const SweepStation& t = end == 0 ? stations[1] : stations[stations.size() - 2];
    const glm::vec3 outward = s.origin - t.origin;
    // A fan from corner 0 covers the end properly only when the profile is convex.
    for (size_t k = 1; k + 1 < n; ++k) {
      const glm::vec2 a = profile[0], b = profile[k], c = profile[k + 1];
      mesh.flatTriangle(place(s, a), place(s, b), place(s, c), a / vTile, b / vTile, c / vTile, outward);
    }
  }
}

void addLoft(ModelMesh& mesh, const std::vector<std::vector<glm::vec3>>& rings,
             const std::vector<glm::vec3>& centres, bool capFirst, bool capLast) {
  // One ring has no walls, and the caps need a neighbouring centre for their direction.
  if (rings.size() < 2) return;
  // Every ring must have as many points as the first, in matching order, and its own entry in
  // `centres`.
  const size_t n = rings[0].size();
  for (size_t i = 0; i + 1 < rings.size(); ++i) {
    // v follows the ring's index, not distance: with nine rings, ring 4 is at 0.5 however the
    // rings are spaced.
    const float v0 = static_cast<float>(i) / (rings.size() - 1);
    const float v1 = static_cast<float>(i + 1) / (rings.size() - 1);
    const glm::vec3 middle = 0.5f * (centres[i] + centres[i + 1]);
    for (size_t k = 0; k < n; ++k) {
      const size_t l = (k + 1) % n;
      const float u0 = static_cast<float>(k) / n, u1 = static_cast<float>(k + 1) / n;
      const glm::vec3 a = rings[i][k], b = rings[i][l], c = rings[i + 1][l], d = rings[i + 1][k];
      // Points from the middle of the span to the wall, so the centres have to lie inside the
      // rings.
      const glm::vec3 outward = 0.25f * (a + b + c + d) - middle;
      mesh.flatQuad(a, b, c, d, {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, outward);
    }
  }
  auto cap = [&](size_t r, glm::vec3 away) {
    for (size_t k = 0; k < n; ++k)
      mesh.flatTriangle(centres[r], rings[r][k], rings[r][(k + 1) % n], {0.5f, 0.5f}, {0, 0}, {1, 0}, away);
  };
  if (capFirst) cap(0, centres[0] - centres[1]);
  if (capLast) cap(rings.size() - 1, centres.back() - centres[centres.size() - 2]);
}

}  // namespace content
