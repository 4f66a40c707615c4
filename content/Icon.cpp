// The desktop icon: a square cut of the title backdrop (the road running to the sun) with the
// game's ship on the road, seen from behind, in a rounded square. The ship is the game's own
// model, drawn by a small depth-buffered rasteriser in the backdrop's perspective.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Backdrops.h"
#include "Content.h"
#include "Image.h"
#include "ModelMesh.h"
#include "ModelProps.h"
#include "Paint.h"

namespace content {

namespace {

using glm::vec2;
using glm::vec3;

// The square of the backdrop the icon shows, in backdrop heights: the sun sits just above the
// middle and the road reaches the lower corners.
constexpr float kViewLeft = -0.27f, kViewTop = 0.3f, kViewSize = 0.54f;

// Where the ship stands: model units to ground units, the distance of its model origin ahead
// of the eye, and the height of the road below its model origin (the chassis rests half a unit
// above the road surface).
constexpr float kShipScale = 0.04f;
constexpr float kShipDistance = 0.64f;
constexpr float kShipRoadLevel = 0.5f;

// A ship model point in ground coordinates (x sideways, y up, z ahead), its nose pointing ahead.
vec3 placeShip(vec3 p) {
  return vec3(-p.x * kShipScale, (p.y - kShipRoadLevel) * kShipScale, kShipDistance - p.z * kShipScale);
}

// Where a ground point lands on the icon, in pixels of an n x n picture, with its distance.
vec3 project(vec3 g, int n) {
  const float sx = g.x / g.z, sy = kTitleHorizon + (kTitleEyeHeight - g.y) / g.z;
  return vec3((sx - kViewLeft) / kViewSize * n, (sy - kViewTop) / kViewSize * n, g.z);
}

// Where the centre of an engine nozzle (side +1 or -1) shows, in backdrop heights.
vec2 nozzleAt(float side) {
  const vec3 g = placeShip(vec3(side * 0.72f, 1.08f, 5.0f));
  return vec2(g.x / g.z, kTitleHorizon + (kTitleEyeHeight - g.y) / g.z);
}

// The game draws the ship in plain grey; here it is lit by the low sun ahead, the sky above and
// the bright salt flat below.
vec3 shadeShip(vec3 normal, vec3 toEye) {
  const vec3 albedo(0.5f);
  const vec3 toSun = glm::normalize(vec3(0.0f, 0.12f, 1.0f));
  const vec3 sun = hex(0xffd8a8);
  const float up = 0.5f + 0.5f * normal.y;
  const vec3 ambient = glm::mix(hex(0xd8cfc4) * 0.3f, hex(0xa6c2e2) * 0.6f, up);
  const float diffuse = glm::max(glm::dot(normal, toSun), 0.0f);
  const float specular = std::pow(glm::max(glm::dot(normal, glm::normalize(toSun + toEye)), 0.0f), 40.0f);
  const float rim = std::pow(1.0f - glm::max(glm::dot(normal, toEye), 0.0f), 3.0f);
  return albedo * (ambient + sun * diffuse) + sun * (0.55f * specular + 0.25f * rim);
}

// Draws the ship over `picture` (n x n), nearer surfaces hiding farther ones.
void drawShip(Image& picture) {
  const int n = picture.width();
  std::vector<float> depth(static_cast<size_t>(n) * n, std::numeric_limits<float>::infinity());
  const vec3 eye(0.0f, kTitleEyeHeight, 0.0f);
  const ModelMesh ship = buildShip();
  const std::vector<ModelVertex>& corners = ship.vertices();
  for (size_t t = 0; t + 2 < corners.size(); t += 3) {
    vec3 g[3], s[3], normal[3];
    for (int k = 0; k < 3; ++k) {
      const ModelVertex& v = corners[t + k];
      g[k] = placeShip(v.position);
      s[k] = project(g[k], n);
      normal[k] = glm::normalize(vec3(-v.normal.x, v.normal.y, -v.normal.z));
    }
    // Faces turned away from the eye stay hidden behind the ones in front of them.
    vec3 face = glm::cross(g[1] - g[0], g[2] - g[0]);
    if (glm::dot(face, normal[0] + normal[1] + normal[2]) < 0.0f) face = -face;
    if (glm::dot(face, eye - g[0]) <= 0.0f) continue;

    const float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    if (std::fabs(area) < 1e-9f) continue;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    const int x1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    const int y1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const vec2 p(x + 0.5f, y + 0.5f);
        auto edge = [&](const vec3& a, const vec3& b) {
          return (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        };
        const float w0 = edge(s[1], s[2]) / area, w1 = edge(s[2], s[0]) / area, w2 = edge(s[0], s[1]) / area;
        if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
        // Perspective-correct weights: screen-linear in 1/z.
        const float inverseZ = w0 / s[0].z + w1 / s[1].z + w2 / s[2].z;
        const float z = 1.0f / inverseZ;
        float& nearest = depth[static_cast<size_t>(y) * n + x];
        if (z >= nearest) continue;
        nearest = z;
        const float b0 = w0 / s[0].z * z, b1 = w1 / s[1].z * z, b2 = w2 / s[2].z * z;
        const vec3 point = b0 * g[0] + b1 * g[1] + b2 * g[2];
        const vec3 normalHere = glm::normalize(b0 * normal[0] + b1 * normal[1] + b2 * normal[2]);
        picture.at(x, y) = shadeShip(normalHere, glm::normalize(eye - point));
      }
    }
  }
}

// The backdrop under the ship: a soft shadow on the road and the glow of its two engines, in the
// blue of the road's edge lights.
vec3 ground(float sx, float sy, float px) {
  vec3 c = titleScene(sx, sy, px);
  if (sy > kTitleHorizon) {
    const float z = kTitleEyeHeight / (sy - kTitleHorizon), x = sx * z;
    const vec3 tail = placeShip(vec3(0.0f, 0.0f, 4.9f)), nose = placeShip(vec3(0.0f, 0.0f, -5.0f));
    const float shadow = sdBox(vec2(x, z), vec2(0.0f, 0.5f * (tail.z + nose.z)),
                               vec2(1.3f * kShipScale, 0.5f * (nose.z - tail.z)), 1.2f * kShipScale);
    c *= 1.0f - 0.45f * sstep(1.6f * kShipScale, -0.6f * kShipScale, shadow);
  }
  for (float side : {1.0f, -1.0f})
    c += hex(0x36c6ff) * 0.6f * std::exp(-glm::length(vec2(sx, sy) - nozzleAt(side)) / 0.012f);
  return c;
}

// The icon at `size` pixels, drawn `oversample` times larger and averaged down.
Image paintIcon(int size, int oversample, std::vector<float>& alpha) {
  const int n = size * oversample;
  Image big(n, n);
  const float px = kViewSize / n;
  big.fill([&](int, int, float u, float v) {
    return ground(kViewLeft + u * kViewSize, kViewTop + v * kViewSize, px);
  });
  drawShip(big);
  // The nozzles' bright cores, over the ship's tail.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const vec2 s(kViewLeft + (x + 0.5f) * px, kViewTop + (y + 0.5f) * px);
      for (float side : {1.0f, -1.0f})
        big.at(x, y) += hex(0xbff0ff) * 0.9f * std::exp(-glm::length(s - nozzleAt(side)) / 0.004f);
    }

  Image icon(size, size);
  alpha.assign(static_cast<size_t>(size) * size, 0.0f);
  const float margin = size / 32.0f, radius = size * 0.18f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      vec3 sum(0.0f);
      for (int j = 0; j < oversample; ++j)
        for (int i = 0; i < oversample; ++i) sum += big.at(x * oversample + i, y * oversample + j);
      vec3 c = sum / static_cast<float>(oversample * oversample);
      // A vignette deepens the pale dawn towards the edges, so the picture holds together small.
      const float r = glm::length(vec2(x + 0.5f, y + 0.5f) / static_cast<float>(size) - vec2(0.5f, 0.55f));
      c *= 1.0f - 0.35f * sstep(0.25f, 0.75f, r);
      // A rounded square with a thin darker rim, so the light picture keeps its edge on a light
      // panel.
      const float sd = sdBox(vec2(x + 0.5f, y + 0.5f), vec2(0.5f * size), vec2(0.5f * size - margin), radius);
      const float rimWidth = std::max(1.0f, size / 96.0f);
      c = glm::mix(c, c * 0.55f, 1.0f - cover(sd + rimWidth, 1.0f));
      icon.at(x, y) = c;
      alpha[static_cast<size_t>(y) * size + x] = cover(sd, 1.0f);
    }
  return icon;
}

}  // namespace

bool writeIcons(const std::string& root, FileList& written) {
  bool ok = true;
  for (const int size : {256, 48}) {
    std::vector<float> alpha;
    const Image icon = paintIcon(size, size >= 128 ? 4 : 8, alpha);
    const std::string path =
        "icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/vortrack.png";
    ok = writePng(icon, alpha, root + "/" + path) && ok;
    written.push_back(path);
  }
  return ok;
}

}  // namespace content
