#pragma once
// Small shape and colour helpers shared by the texture painters. Distances are in the units of
// the caller's coordinates; `aa` is the width of one pixel in those units.
#include <cmath>
#include <glm/glm.hpp>

namespace content {

inline float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }
inline float sstep(float e0, float e1, float x) {
  const float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}
inline float fract(float x) { return x - std::floor(x); }

// Coverage of a shape from its signed distance (negative inside), antialiased over one pixel.
inline float cover(float sd, float aa) { return clamp01(0.5f - sd / aa); }

inline float sdCircle(glm::vec2 p, glm::vec2 c, float r) { return glm::length(p - c) - r; }
inline float sdEllipse(glm::vec2 p, glm::vec2 c, glm::vec2 r) {
  // Scaled-circle approximation, good enough for painted shapes with small eccentricity.
  const glm::vec2 q = (p - c) / r;
  return (glm::length(q) - 1.0f) * glm::min(r.x, r.y);
}
inline float sdBox(glm::vec2 p, glm::vec2 c, glm::vec2 halfSize, float round = 0.0f) {
  const glm::vec2 d = glm::abs(p - c) - halfSize + glm::vec2(round);
  return glm::length(glm::max(d, glm::vec2(0.0f))) + glm::min(glm::max(d.x, d.y), 0.0f) - round;
}

inline glm::vec3 hex(unsigned rgb) {
  return glm::vec3(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f);
}

// Piecewise-linear colour ramp over sorted keys.
struct RampKey {
  float at;
  glm::vec3 colour;
};
template <size_t N>
glm::vec3 ramp(const RampKey (&keys)[N], float x) {
  if (x <= keys[0].at) return keys[0].colour;
  for (size_t i = 1; i < N; ++i)
    if (x <= keys[i].at)
      return glm::mix(keys[i - 1].colour, keys[i].colour,
                      (x - keys[i - 1].at) / (keys[i].at - keys[i - 1].at));
  return keys[N - 1].colour;
}

}  // namespace content
