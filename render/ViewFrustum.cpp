/*
 * Turns a projection and view matrix into six clip planes and tests a cube by the sign its corners
 * give against each plane.
 */
#include "render/ViewFrustum.h"

#include "render/RenderSettings.h"

ViewFrustum::ViewFrustum(const glm::mat4& projection, const glm::mat4& view, float depth) {
  glm::mat4 p = projection;
  // zMin is the view-space z where the depth row gives zero; the new pair r and -r * zMin keeps
  // that zero.
  const float zMin = -p[3][2] / p[2][2];
  const float r = depth / (depth - zMin);
  p[2][2] = r;
  p[3][2] = -r * zMin;
  const glm::mat4 c = p * view;
  // glm indexes by column, so a row is gathered across columns. row(3) + row(0) >= 0 means x >=
  // -w; planes are not normalised, so only the sign counts.
  auto row = [&c](int i) { return glm::vec4(c[0][i], c[1][i], c[2][i], c[3][i]); };
  planes[0] = row(3) + row(2);
  planes[1] = row(3) - row(2);
  planes[2] = row(3) + row(0);
  planes[3] = row(3) - row(0);
  planes[4] = row(3) - row(1);
  planes[5] = row(3) + row(1);
}

bool ViewFrustum::isBoxVisible(glm::vec3 center, float halfSize) const {
  return !RenderSettings::cullingEnabled || touchesBox(center, halfSize);
}

bool ViewFrustum::touchesBox(glm::vec3 center, float halfSize) const {
  for (const glm::vec4& plane : planes) {
    bool passed = false;
    for (int corner = 0; corner < 8 && !passed; ++corner) {
      // Bits 0, 1 and 2 choose the x, y and z side: corner 5 is +x, -y, +z.
      const glm::vec4 p(center.x + ((corner & 1) ? halfSize : -halfSize),
                        center.y + ((corner & 2) ? halfSize : -halfSize),
                        center.z + ((corner & 4) ? halfSize : -halfSize), 1.0f);
      passed = glm::dot(plane, p) >= 0.0f;
    }
    if (!passed) return false;
  }
  return true;
}
