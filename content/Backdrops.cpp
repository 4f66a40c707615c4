#include "Backdrops.h"

#include <cmath>
#include <vector>

#include "Noise.h"
#include "Paint.h"

namespace content {

namespace {

using glm::vec2;
using glm::vec3;

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kDeg = kPi / 180.0f;
constexpr int kSkyW = 2048, kSkyH = 1024;
constexpr float kPixelDeg = 180.0f / kSkyH;  // one sky pixel, in degrees of latitude

// Direction of a point of the panorama: u is the longitude (0..1), elevation in degrees. The
// frame is y up; u = 0 looks along -z, u = 0.25 along +x.
vec3 skyDirection(float u, float elevationDeg) {
  const float lon = u * kTwoPi, lat = elevationDeg * kDeg;
  return vec3(std::cos(lat) * std::sin(lon), std::sin(lat), -std::cos(lat) * std::cos(lon));
}

// Where a direction lands in the image, in pixels (x may need wrapping).
vec2 skyPixel(const vec3& d) {
  float lon = std::atan2(d.x, -d.z);
  if (lon < 0) lon += kTwoPi;
  const float lat = std::asin(glm::clamp(d.y, -1.0f, 1.0f));
  return vec2(lon / kTwoPi * kSkyW - 0.5f, (0.5f - lat / kPi) * kSkyH - 0.5f);
}

// Fills a panorama: f(direction, elevation in degrees, u) gives the colour.
template <class F>
Image panorama(F f) {
  Image img(kSkyW, kSkyH);
  img.fill([&](int, int, float u, float vDown) {
    const float elevation = (0.5f - vDown) * 180.0f;
    return f(skyDirection(u, elevation), elevation, u);
  });
  return img;
}

// A ridge line around the horizon, in degrees of elevation, repeating once around: rolling
// ranges with sharper peaks folded in.
float ridge(float u, int bumps, uint32_t seed, float low, float high, float sharp = 1.0f) {
  const float n = fbm2(u * bumps, 0.37f, bumps, 1024, 7, seed, 0.55f);
  const float peaks = 1.0f - std::fabs(fbm2(u * bumps * 2, 0.71f, bumps * 2, 1024, 5, seed + 7, 0.5f));
  const float t = clamp01(0.35f + 0.7f * n + 0.35f * (peaks * peaks - 0.5f));
  return low + (high - low) * std::pow(t, sharp);
}

// Draws a layer of mountains in front of what is there, coverage antialiased along the ridge;
// towards their feet they fade into `mist`.
vec3 mountains(const vec3& behind, float elevation, float top, const vec3& colour, const vec3& mist,
               float mistAmount) {
  const float depth = clamp01(1.0f - elevation / glm::max(top, 0.5f));
  const vec3 rock = glm::mix(colour, mist, mistAmount * depth * depth * sstep(-1.0f, 0.5f, elevation));
  return glm::mix(behind, rock, cover(elevation - top, kPixelDeg));
}

// Angle between two unit directions, in radians.
float angleBetween(const vec3& a, const vec3& b) {
  return std::acos(glm::clamp(glm::dot(a, b), -1.0f, 1.0f));
}

// Cloud layer seen from below: direction to a point on a flat layer overhead, squashed so the
// horizon stays finite. Returns layer coordinates.
vec2 layerCoords(const vec3& d, float flatten) { return vec2(d.x, d.z) / (glm::max(d.y, 0.0f) + flatten); }

// Splats point stars with a Gaussian footprint, widened along the rows towards the poles so
// they stay round on the sphere. brightness(direction) scales each star (0 hides it).
template <class B>
void addStars(Image& img, Rng& rng, int count, float level, B brightness) {
  for (int k = 0; k < count; ++k) {
    const float z = rng.range(-1.0f, 1.0f), phi = rng.range(0.0f, kTwoPi);
    const float r = std::sqrt(glm::max(0.0f, 1.0f - z * z));
    const vec3 d(r * std::cos(phi), z, r * std::sin(phi));
    const float mag = rng.unit();
    const float temp = rng.unit();
    const float b = level * std::pow(mag, 7.0f) * brightness(d);
    if (b < 0.004f) continue;
    const vec3 tint =
        temp < 0.3f ? vec3(0.75f, 0.85f, 1.0f) : (temp > 0.85f ? vec3(1.0f, 0.85f, 0.65f) : vec3(1.0f));
    const vec2 c = skyPixel(d);
    const float sy = 0.6f + 0.5f * std::pow(mag, 10.0f);
    const float sx = glm::min(sy / glm::max(r, 0.02f), 40.0f);
    const int rx = static_cast<int>(std::ceil(3 * sx)), ry = static_cast<int>(std::ceil(3 * sy));
    for (int j = -ry; j <= ry; ++j) {
      const int y = static_cast<int>(std::floor(c.y)) + j;
      if (y < 0 || y >= img.height()) continue;
      for (int i = -rx; i <= rx; ++i) {
        const int x = static_cast<int>(std::floor(c.x)) + i;
        const float dx = (x - c.x) / sx, dy = (y - c.y) / sy;
        img.wrapped(x, y) += tint * b * std::exp(-0.5f * (dx * dx + dy * dy));
      }
    }
  }
}

vec3 lavaHeat(float heat) {
  static const RampKey keys[] = {
      {0.0f, hex(0x300402)}, {0.35f, hex(0x9a1a02)}, {0.7f, hex(0xff5a0a)}, {1.0f, hex(0xffd27a)}};
  return ramp(keys, heat);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Image makeSunsetSky() {
  const vec3 sun = skyDirection(0.5f, 3.5f);
  const vec2 sunFlat = glm::normalize(vec2(sun.x, sun.z));
  static const RampKey warm[] = {{0, hex(0xffa552)},  {3, hex(0xff8c4c)},  {8, hex(0xf06c58)},
                                 {18, hex(0xb84e72)}, {32, hex(0x6a3c7a)}, {55, hex(0x2c295e)},
                                 {90, hex(0x121840)}};
  static const RampKey cool[] = {{0, hex(0xd89098)},  {4, hex(0xb07896)},  {12, hex(0x76689a)},
                                 {25, hex(0x484886)}, {50, hex(0x252c62)}, {90, hex(0x121840)}};
  Image img = panorama([&](const vec3& d, float e, float u) {
    const vec2 flat = glm::length(vec2(d.x, d.z)) > 1e-4f ? glm::normalize(vec2(d.x, d.z)) : vec2(0.0f);
    const float towards = std::pow(0.5f + 0.5f * glm::dot(flat, sunFlat), 1.6f);
    const float a = angleBetween(d, sun);
    const float ee = glm::max(e, 0.0f);
    vec3 c = glm::mix(ramp(cool, ee), ramp(warm, ee), towards);
    c += hex(0xff8a3a) * (0.55f * std::exp(-a / 0.07f) + 0.22f * std::exp(-a / 0.35f));
    c = glm::mix(c, hex(0xfff2cc), cover(a - 1.8f * kDeg, kPixelDeg * kDeg));

    if (e > 0.0f) {  // stretched evening clouds lit from below
      const vec2 p = layerCoords(d, 0.12f);
      const float n = fbm3(p.x * 0.8f, p.y * 2.6f, 0.5f, 6, 101);
      const float n2 = fbm3(p.x * 0.8f + sunFlat.x * 0.05f, p.y * 2.6f + sunFlat.y * 0.13f, 0.5f, 4, 101);
      const float density = sstep(0.02f, 0.38f, n + 0.02f) * sstep(0.3f, 4.0f, e);
      const float lit = clamp01(0.6f + (n - n2) * 5.0f);
      vec3 cloud = glm::mix(hex(0x3a2446), hex(0xff7e6a), towards * towards);
      cloud = glm::mix(cloud, hex(0x2a1e40), sstep(10.0f, 40.0f, e) * 0.7f);
      cloud += hex(0xffc27a) * (lit * 0.6f * towards * std::exp(-e / 14.0f) + 0.9f * std::exp(-a / 0.18f));
      c = glm::mix(c, cloud, density * 0.92f);
    }
    // Two ranges of mountains, the far one hazy; a dark plain below.
    const vec3 horizon = glm::mix(ramp(cool, 0), ramp(warm, 0), towards);
    if (e < 8.0f) {
      c = mountains(c, e, ridge(u, 5, 102, 1.0f, 6.5f), hex(0x6a3a68), horizon, 0.7f);
      const vec3 nearRock = glm::mix(hex(0x1e1020), hex(0x4a1e22), towards * std::exp(-a / 0.6f));
      c = mountains(c, e, ridge(u, 9, 103, -1.5f, 4.5f, 1.6f), nearRock, hex(0x5a3046), 0.5f);
    }
    if (e < 0.0f) c = glm::mix(c, hex(0x120a14), sstep(-0.5f, -25.0f, e));
    return c;
  });
  Rng rng(104);
  addStars(img, rng, 3000, 0.6f, [](const vec3& d) { return sstep(25.0f, 60.0f, std::asin(d.y) / kDeg); });
  return img;
}

Image makeMoonSky() {
  const vec3 moon = skyDirection(0.5f, 24.0f);
  const float moonR = 12.0f * kDeg;
  const vec3 right = glm::normalize(glm::cross(moon, vec3(0, 1, 0)));
  const vec3 up = glm::cross(right, moon);
  const vec3 light = glm::normalize(vec3(-0.45f, 0.2f, 0.87f));  // in the disc's frame: lit from the left
  // Craters on the visible face, as centre normal and radius.
  struct Crater {
    vec3 n;
    float r;
  };
  std::vector<Crater> craters;
  Rng craterRng(111);
  for (int k = 0; k < 34; ++k) {
    const float x = craterRng.range(-0.95f, 0.95f), y = craterRng.range(-0.95f, 0.95f);
    if (x * x + y * y > 0.9f) continue;
    craters.push_back(
        {vec3(x, y, std::sqrt(1 - x * x - y * y)), craterRng.range(0.025f, 0.12f) * (k < 6 ? 1.6f : 1.0f)});
  }
  static const RampKey night[] = {
      {0, hex(0x1c2c48)}, {4, hex(0x142440)}, {15, hex(0x0c1630)}, {40, hex(0x060c20)}, {90, hex(0x03060f)}};
  const vec3 galaxyAxis = glm::normalize(vec3(0.45f, 0.75f, -0.5f));

  Image sky = panorama([&](const vec3& d, float e, float) {
    const float ee = glm::max(e, 0.0f);
    vec3 c = ramp(night, ee);
    if (e < 1.0f) return c;
    const float across = glm::dot(d, galaxyAxis);
    const float band = std::exp(-(across / 0.17f) * (across / 0.17f));
    const float dust = 1.0f - 0.7f * sstep(0.05f, 0.4f, fbm3(d.x * 9, d.y * 9, d.z * 9, 4, 112));
    c += hex(0x6a78a0) * band * (0.4f + 0.6f * fbm3(d.x * 5, d.y * 5, d.z * 5, 5, 113)) * dust * 0.55f *
         sstep(2.0f, 20.0f, e);
    return c;
  });
  Rng rng(114);
  auto visible = [](const vec3& d) { return sstep(0.0f, 12.0f, std::asin(d.y) / kDeg); };
  addStars(sky, rng, 7000, 1.3f, visible);
  addStars(sky, rng, 6000, 0.8f, [&](const vec3& d) {
    const float a = glm::dot(d, galaxyAxis);
    return visible(d) * std::exp(-(a / 0.12f) * (a / 0.12f));
  });

  // Moon, clouds and mountains go over the sky and its stars.
  Image img(kSkyW, kSkyH);
  img.fill([&](int x, int y, float u, float vDown) {
    const float e = (0.5f - vDown) * 180.0f;
    const vec3 d = skyDirection(u, e);
    vec3 c = sky.at(x, y);
    const float a = angleBetween(d, moon);
    c += hex(0x7088c0) * (0.3f * std::exp(-glm::max(a - moonR, 0.0f) / 0.04f) +
                          0.18f * std::exp(-glm::max(a - moonR, 0.0f) / 0.3f));
    const float disc = cover(a - moonR, kPixelDeg * kDeg);
    if (disc > 0.0f) {
      const float s = std::sin(moonR);
      vec2 q(glm::dot(d, right) / s, glm::dot(d, up) / s);
      if (glm::length(q) > 0.999f) q *= 0.999f / glm::length(q);
      const vec3 n(q.x, q.y, std::sqrt(1.0f - glm::dot(q, q)));
      float albedo =
          glm::mix(0.9f, 0.55f, sstep(-0.05f, 0.25f, fbm3(n.x * 2.2f + 4, n.y * 2.2f, n.z * 2.2f, 5, 115)));
      albedo *= 0.94f + 0.08f * fbm3(n.x * 24, n.y * 24, n.z * 24, 3, 116);
      float relief = 0.0f;
      for (const Crater& k : craters) {
        const float t = angleBetween(n, k.n) / k.r;
        if (t > 1.3f) continue;
        albedo *= 1.0f - 0.08f * sstep(0.85f, 0.4f, t);
        relief += 0.6f * sstep(0.75f, 0.95f, t) * sstep(1.25f, 1.0f, t);
        // The rim facing the light is bright, the other side dark.
        const vec3 toward = glm::normalize(n - k.n * glm::dot(n, k.n) + vec3(1e-5f));
        relief -= 1.0f * sstep(0.95f, 0.7f, t) * glm::dot(toward, light) * sstep(0.2f, 0.6f, t);
      }
      const float lambert = glm::max(glm::dot(n, light), 0.0f);
      const float lit = sstep(-0.02f, 0.3f, glm::dot(n, light)) * (0.55f + 0.45f * lambert);
      const float shade = lit * (1.0f + 0.18f * relief) + 0.05f;
      c = glm::mix(c, hex(0xf6f0e2) * albedo * shade, disc);
    }
    // Thin drifting cloud lit by the moon.
    if (e > 0.0f) {
      const vec2 p = layerCoords(d, 0.15f);
      const float n = fbm3(p.x * 1.4f, p.y * 0.7f, 2.0f, 6, 117);
      const float density = sstep(0.12f, 0.45f, n) * sstep(0.5f, 5.0f, e) * 0.85f;
      const vec3 cloud = hex(0x1a2236) + hex(0x8ea4d0) * (0.25f * std::exp(-a / 0.35f) + 0.05f);
      c = glm::mix(c, cloud, density);
    }
    const float horizonGlow = std::exp(-std::fabs(e) / 6.0f);
    c += hex(0x1a2a48) * horizonGlow * 0.5f;
    if (e < 8.0f) {
      c = mountains(c, e, ridge(u, 6, 118, 1.0f, 5.5f), hex(0x101a2c), hex(0x24385a), 0.7f);
      c = mountains(c, e, ridge(u, 11, 119, -1.2f, 4.0f, 1.5f), hex(0x060a12), hex(0x16223a), 0.5f);
    }
    if (e < 0.0f) c = glm::mix(c, hex(0x04060c), sstep(-0.5f, -20.0f, e));
    return c;
  });
  return img;
}

Image makeBlueSky() {
  const vec3 sun = skyDirection(0.3f, 52.0f);
  const vec2 sunFlat = glm::normalize(vec2(sun.x, sun.z));
  static const RampKey blue[] = {{0, hex(0xe4eef8)},  {3, hex(0xc8def4)},  {10, hex(0x9ec6f0)},
                                 {25, hex(0x629ce2)}, {50, hex(0x3c7ad2)}, {90, hex(0x2a62be)}};
  return panorama([&](const vec3& d, float e, float u) {
    const float a = angleBetween(d, sun);
    vec3 c = ramp(blue, glm::max(e, 0.0f));
    c += hex(0xfff4d8) * (0.35f * std::exp(-a / 0.06f) + 0.18f * std::exp(-a / 0.4f));
    c = glm::mix(c, hex(0xffffff), cover(a - 1.6f * kDeg, kPixelDeg * kDeg));
    if (e > 0.0f) {  // cumulus with a crude self-shadow taken towards the sun
      const vec2 p = layerCoords(d, 0.07f) * 0.7f;
      const float n = fbm3(p.x, p.y, 3.0f, 6, 121);
      const float n2 = fbm3(p.x + sunFlat.x * 0.06f, p.y + sunFlat.y * 0.06f, 3.0f, 4, 121);
      const float density = sstep(0.0f, 0.26f, n) * sstep(0.5f, 6.0f, e);
      const float lit = clamp01(0.62f + (n - n2) * 6.0f);
      vec3 cloud = glm::mix(hex(0x8c9cb8), hex(0xffffff), lit);
      cloud = glm::mix(cloud, ramp(blue, 2.0f), sstep(12.0f, 1.0f, e) * 0.5f);  // haze far away
      c = glm::mix(c, cloud, density);
    }
    if (e < 8.0f) {
      // Far peaks standing out of a sea of cloud that fills everything below the horizon.
      c = mountains(c, e, ridge(u, 7, 122, -0.5f, 5.0f, 1.8f), hex(0x8aa4c0), hex(0xe4eef8), 0.8f);
      if (e < 0.5f) {
        const vec3 down(d.x, -d.y, d.z);
        const vec2 p = layerCoords(down, 0.03f) * 0.5f;
        const float n = fbm3(p.x, p.y, 11.0f, 6, 123);
        const float n2 = fbm3(p.x + sunFlat.x * 0.05f, p.y + sunFlat.y * 0.05f, 11.0f, 4, 123);
        const float lit = clamp01(0.6f + (n - n2) * 5.0f + 0.4f * n);
        vec3 floor = glm::mix(hex(0x8aa2c4), hex(0xfbfdff), lit);
        floor = glm::mix(floor, ramp(blue, 1.0f), sstep(-25.0f, -0.5f, e) * 0.85f);
        c = glm::mix(c, floor, cover(e, kPixelDeg));
      }
    }
    return c;
  });
}

Image makeHellSky() {
  const vec3 eclipse = skyDirection(0.5f, 28.0f);
  const float eclipseR = 5.0f * kDeg;
  const vec3 right = glm::normalize(glm::cross(eclipse, vec3(0, 1, 0)));
  const vec3 up = glm::cross(right, eclipse);
  static const RampKey red[] = {{0, hex(0xff6216)},  {2, hex(0xe23c0c)},  {6, hex(0xa01e08)},
                                {15, hex(0x5a0c06)}, {35, hex(0x240404)}, {90, hex(0x0c0102)}};
  Image sky = panorama([&](const vec3& d, float e, float) {
    vec3 c = ramp(red, glm::max(e, 0.0f));
    if (e < -1.0f) return c;
    const float a = angleBetween(d, eclipse);
    // Eclipsed sun: black disc, fiery corona with streamers.
    const float ring = glm::max(a - eclipseR, 0.0f);
    const float theta = std::atan2(glm::dot(d, up), glm::dot(d, right));
    const float streamers =
        0.5f + 0.5f * perlin3(std::cos(theta) * 4.0f, std::sin(theta) * 4.0f, ring * 20.0f, 131);
    c += hex(0xffa040) * std::exp(-ring / 0.012f) * 1.2f +
         hex(0xff4010) * std::exp(-ring / (0.05f + 0.1f * streamers)) * 0.7f;
    c = glm::mix(c, hex(0x070000), cover(a - eclipseR, kPixelDeg * kDeg));
    if (e > 0.0f) {  // churning smoke lit from below by the fires
      const vec2 p = layerCoords(d, 0.2f) * 1.2f;
      const float w1 = fbm3(p.x * 0.7f, p.y * 0.7f, 1.0f, 4, 132),
                  w2 = fbm3(p.x * 0.7f, p.y * 0.7f, 7.0f, 4, 133);
      const float n = fbm3(p.x + 1.6f * w1, p.y + 1.6f * w2, 0.3f, 6, 134);
      const float density = sstep(-0.3f, 0.25f, n) * sstep(0.0f, 3.0f, e) * 0.95f;
      const float glow = 0.25f + 0.75f * std::exp(-e / 14.0f);
      const float thin = clamp01((0.35f - n) * 1.6f);
      const vec3 smoke = glm::mix(hex(0x1c0505), hex(0xf04a10), thin * thin * glow + 0.04f);
      c = glm::mix(c, smoke, density * (1.0f - 0.6f * std::exp(-ring / 0.05f)));
    }
    return c;
  });
  // Embers drifting up from the fires, thickest low over the horizon.
  Rng rng(138);
  for (int k = 0; k < 700; ++k) {
    const float u = rng.unit(), e = 30.0f * std::pow(rng.unit(), 2.0f) + 1.0f;
    const vec2 c = skyPixel(skyDirection(u, e));
    const float size = 0.4f + 1.6f * std::pow(rng.unit(), 4.0f);
    const float b = rng.range(0.15f, 0.9f) * std::exp(-e / 20.0f);
    for (int j = -3; j <= 3; ++j)
      for (int i = -3; i <= 3; ++i) {
        const int x = static_cast<int>(std::floor(c.x)) + i, y = static_cast<int>(std::floor(c.y)) + j;
        if (y < 0 || y >= kSkyH) continue;
        const float dx = x - c.x, dy = y - c.y;
        sky.wrapped(x, y) += hex(0xffa040) * b * std::exp(-(dx * dx + dy * dy) / size);
      }
  }

  // Volcano cones: longitude, peak height (degrees), base half width (longitude).
  const vec3 volcanoes[] = {{0.12f, 11.0f, 0.06f}, {0.4f, 8.0f, 0.045f}, {0.71f, 13.0f, 0.07f}};
  Image img(kSkyW, kSkyH);
  img.fill([&](int x, int y, float u, float vDown) {
    const float e = (0.5f - vDown) * 180.0f;
    const vec3 d = skyDirection(u, e);
    vec3 c = sky.at(x, y);
    if (e > 14.0f) return c;
    // Jagged ridges with three volcanoes; lava runs down their flanks from glowing craters.
    float top = ridge(u, 8, 135, 0.5f, 5.0f, 1.3f);
    float lava = 0.0f;
    for (const vec3& v : volcanoes) {
      float du = std::fabs(u - v.x);
      du = std::min(du, 1.0f - du);
      const float cone = v.y * (1.0f - du / v.z);
      const float crater = v.y * 0.88f;
      if (cone > top)
        top = glm::max(top, std::min(cone, crater) + 0.2f * perlin3(u * 300.0f, 0.0f, 0.0f, 136));
      if (cone > 0.0f && e < std::min(cone, crater)) {
        // Rivers leave the crater and spread apart as they run down the flanks.
        float t = u - v.x;
        t -= std::floor(t + 0.5f);
        const float down = 1.0f - e / crater;
        for (float spread : {-0.55f, 0.1f, 0.6f}) {
          const float wiggle = 0.003f * perlin3(e * 0.6f, spread * 7.0f, v.x * 10.0f, 137);
          const float off = std::fabs(t - spread * down * v.z * 0.6f - wiggle);
          lava = glm::max(lava, sstep(0.0022f, 0.0006f, off) * (1.0f - 0.6f * down));
        }
        lava = glm::max(lava, sstep(crater - 0.6f, crater, e));
      }
    }
    const vec3 rock = hex(0x120605) + hex(0xff5a10) * lava;
    c = mountains(c, e, top, rock, hex(0x6a1406), 0.6f * (1.0f - lava));
    if (e < 0.0f) {
      // A plain of cooled rock split by glowing cracks, hazy towards the horizon.
      const vec2 g = layerCoords(vec3(d.x, -d.y, d.z), 0.01f) * 1.5f;
      const Worley w = worley2(g.x + 300.0f, g.y + 300.0f, 4096, 4096, 139);
      const float footprint = 1.5f * kPixelDeg * kDeg / ((-d.y + 0.01f) * (-d.y + 0.01f));
      const float crack = sstep(0.06f + footprint, 0.0f, w.f2 - w.f1) * sstep(0.4f, 0.05f, footprint);
      vec3 ground = hex(0x160404) +
                    lavaHeat(0.35f + 0.5f * hashUnit(static_cast<int>(w.cell & 1023), 0, 0, 140)) * crack;
      ground = glm::mix(ground, hex(0x7a1806), std::exp(e / 2.5f) * 0.8f);
      c = glm::mix(c, ground, cover(e - top, kPixelDeg) * cover(e, kPixelDeg));
    }
    return c;
  });
  return img;
}

// ---------------------------------------------------------------------------------------------
// Title backdrop: a salt flat at sunrise, a road with glowing edges running to the sun on the
// horizon. The upper middle is open, even sky where the title sits; the lower part stays light
// so the menu's grey and black text reads on it.

vec3 titleScene(float sx, float sy, float px) {
  const float horizonY = kTitleHorizon;
  const float camH = kTitleEyeHeight;
  const float roadHalf = kTitleRoadHalfWidth;
  static const RampKey skyKeys[] = {
      {0.0f, hex(0x6c96cc)}, {0.45f, hex(0xa6c2e2)}, {0.8f, hex(0xf0dccc)}, {1.0f, hex(0xffd8ac)}};
  const vec3 horizonColour = hex(0xf6dcc4);
  vec3 c(0.0f);
  const vec2 sunPos(0.0f, horizonY - 0.05f);
  const float sunDist = glm::length(vec2(sx, sy) - sunPos);
  if (sy < horizonY + px) {
    c = ramp(skyKeys, sy / horizonY);
    c += hex(0xffa860) * 0.35f * std::exp(-sunDist / 0.06f) +
         hex(0xffcc90) * 0.25f * std::exp(-sunDist / 0.3f);
    const float angle = std::atan2(sy - sunPos.y, sx);
    const float rays = glm::max(0.0f, perlin3(angle * 9.0f, 0.5f, 0.0f, 141));
    c += hex(0xfff0d0) * rays * 0.1f * std::exp(-sunDist / 0.3f) * sstep(0.0f, 0.1f, sunDist);
    c = glm::mix(c, hex(0xfffcf2), cover(sunDist - 0.034f, px));
    // Thin streaks of cloud, kept out of the open space above the middle.
    const float n = fbm3(sx * 1.6f, sy * 16.0f, 0.0f, 5, 142);
    const float open = sstep(0.5f, 0.18f, std::fabs(sx)) * sstep(0.52f, 0.3f, sy);
    const float streak = sstep(0.05f, 0.4f, n) * (1.0f - open) * sstep(0.06f, 0.25f, sy);
    c = glm::mix(c, glm::mix(hex(0xfff2e6), hex(0xffc4a0), sy / horizonY), streak * 0.55f);
    // Far mountains low in the middle, rising towards the sides.
    const float side = std::fabs(sx);
    const float far = horizonY - (0.008f + 0.016f * (0.5f + 0.5f * fbm3(sx * 6.0f, 0.0f, 0.0f, 5, 143)) +
                                  0.06f * side * side);
    c = glm::mix(c, glm::mix(horizonColour, hex(0x9c9cc0), 0.6f), cover(far - sy, px));
    const float nearTop =
        horizonY - (0.09f * std::pow(side, 2.2f) * (0.7f + 0.3f * fbm3(sx * 9.0f, 1.0f, 0.0f, 4, 144)));
    c = glm::mix(c, hex(0x7c7ea6), cover(nearTop - sy, px) * sstep(0.25f, 0.45f, side));
  }
  const float groundCover = clamp01((sy - horizonY) / px + 0.5f);
  if (groundCover > 0.0f) {
    const float below = glm::max(sy - horizonY, 0.5f * px);
    const float z = camH / below;                               // distance along the ground
    const float gx = sx * z;                                    // sideways position on the ground
    const float fx = z * px, fz = camH / (below * below) * px;  // one pixel in ground units
    const float haze = sstep(0.3f, 6.0f, z);
    // Salt crust with hexagonal ridges that fade out where they get smaller than a pixel.
    const Worley crust = worley2(gx * 7.0f + 500.0f, z * 7.0f, 4096, 4096, 145);
    const float ridgeW = 0.03f + 7.0f * glm::max(fx, fz);
    const float ridges =
        sstep(ridgeW, 0.0f, crust.f2 - crust.f1) * sstep(0.06f, 0.01f, 7.0f * glm::max(fx, fz));
    vec3 ground =
        hex(0xeee8e2) * (0.97f + 0.03f * fbm3(gx * 3.0f, z * 3.0f, 0.0f, 4, 146)) * (1.0f - 0.12f * ridges);
    // Warm light from the sun skimming the flat.
    ground += hex(0xffc890) * 0.18f * std::exp(-std::fabs(sx) / 0.25f) * (1.0f - haze);
    // The road, its glowing edge lines and the dashed centre line.
    const float edge = std::fabs(gx) - roadHalf;
    const float onRoad = cover(edge, fx);
    const vec3 asphalt = hex(0x9496a2) * (0.95f + 0.06f * fbm3(gx * 40.0f, z * 40.0f, 0.0f, 3, 147));
    const vec3 sheen = hex(0xffd2a8) * 0.35f * std::exp(-std::fabs(sx) / 0.05f) * sstep(0.05f, 1.0f, z);
    ground = glm::mix(ground, asphalt + sheen, onRoad);
    const float lineDist = std::fabs(std::fabs(gx) - (roadHalf - 0.008f)) - 0.0035f;
    const float lineFade = sstep(0.01f, 0.002f, fx);  // far away the line melts into its glow
    ground = glm::mix(ground, hex(0xe8fcff), cover(lineDist, fx) * (0.4f + 0.6f * lineFade));
    ground += hex(0x36c6ff) * 0.55f * std::exp(-glm::max(lineDist, 0.0f) / 0.025f);
    const float dashPhase = fract(z * 1.6f);
    const float dashSd = std::max(std::fabs(gx) - 0.003f, std::fabs(dashPhase - 0.5f) / 1.6f - 0.12f);
    const float dashMix = sstep(0.1f, 0.02f, fz * 1.6f);
    const float dash =
        glm::mix(0.35f * cover(std::fabs(gx) - 0.003f, fx), cover(dashSd, glm::max(fx, fz)), dashMix);
    ground = glm::mix(ground, hex(0xffd470), dash);
    ground += hex(0xffa030) * 0.25f * std::exp(-std::fabs(gx) / 0.01f) * dashMix * cover(dashSd - 0.03f, fz);
    ground = glm::mix(ground, horizonColour, haze);
    c = glm::mix(c, ground, groundCover);
  }
  return c;
}

Image makeWelcomePanel() {
  const int w = 2048, h = 1024;
  Image img(w, h);
  img.fill([&](int x, int y, float, float) {
    // sx: -1 .. 1 horizontally, sy: 0 .. 1 from the top, both in image heights.
    return titleScene((x + 0.5f - w * 0.5f) / h, (y + 0.5f) / h, 1.0f / h);
  });
  return img;
}

}  // namespace content
