#pragma once
// The camera's view volume as six planes, and a conservative axis-aligned cube test that only
// rejects a cube lying wholly on the outer side of one plane.
#include <glm/glm.hpp>

class ViewFrustum {
 public:
  // Builds the planes from a copy of `projection` whose depth range is stretched to `depth`,
  // times `view`.
  ViewFrustum(const glm::mat4& projection, const glm::mat4& view, float depth);

  // False only when the cube (centre, half edge length) lies wholly outside one plane; always
  // true while culling is switched off in RenderSettings.
  bool isBoxVisible(glm::vec3 center, float halfSize) const;
  // The same cube test whatever the switch: a pass that culls has already decided to.
  bool touchesBox(glm::vec3 center, float halfSize) const;

  // (a, b, c, d): a point p is inside when a*p.x + b*p.y + c*p.z + d >= 0.
  glm::vec4 planes[6];
};
