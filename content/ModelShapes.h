#pragma once
// Building blocks for the generated models, all appending to a ModelMesh.
#include <vector>

#include "ModelMesh.h"

namespace content {

constexpr float kPi = 3.14159265358979f;

// Axis-aligned box, flat faces; each face maps the whole texture once.
void addBox(ModelMesh& mesh, glm::vec3 low, glm::vec3 high);

// Smooth ellipsoid about `centre` with semi-axes `radii` along the columns of `axes`
// (orthonormal); u runs around the axis, v from the -y pole (0) to the +y pole (1).
void addEllipsoid(ModelMesh& mesh, glm::vec3 centre, glm::vec3 radii, const glm::mat3& axes, int slices,
                  int stacks);

// Smooth-sided truncated cone from `a` (radius ra) to `b` (radius rb), with flat caps where asked.
void addFrustum(ModelMesh& mesh, glm::vec3 a, glm::vec3 b, float ra, float rb, int segments, bool capA,
                bool capB);

// One station of a sweep: the profile's s axis points along `side`, its y axis along `up`.
struct SweepStation {
  glm::vec3 origin;
  glm::vec3 side;
  glm::vec3 up;
  float pathLength;  // distance along the path, for texture coordinates
};

// Sweeps a closed counter-clockwise profile (points (s, y)) along the stations with flat faces.
// u = pathLength / uTile, v = distance around the profile / vTile. Caps close the two ends.
void addSweep(ModelMesh& mesh, const std::vector<SweepStation>& stations,
              const std::vector<glm::vec2>& profile, float uTile, float vTile, bool caps);

// Closed loft through rings of equal point count (each ring around the loft's axis point in
// `centres`), flat-shaded; ends are closed by fans to the centres when asked.
void addLoft(ModelMesh& mesh, const std::vector<std::vector<glm::vec3>>& rings,
             const std::vector<glm::vec3>& centres, bool capFirst, bool capLast);

}  // namespace content
