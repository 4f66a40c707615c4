/*
 * Builds lattice noise from two sources of repeatable randomness: an integer hash and a shuffled
 * table. The gradient functions shift their lattice indices by hashed seed offsets, look up a
 * gradient per corner in the table and blend the corner values. The fractal functions sum those
 * results over octaves and divide by the total weight, while the cellular function places its
 * points straight from the hash. The table is filled once, by the generator at the end, and is
 * only read afterwards, so a changed constant in that generator alters the gradient noise too.
 */
#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

// The % operator keeps the sign of i, so negatives are shifted up: wrap(-1, 8) gives -1, then 7.
// The period must be positive.
inline int wrap(int i, int period) {
  const int r = i % period;
  return r < 0 ? r + period : r;
}

// Runs from 0 to 1 with zero first and second derivatives at both ends, so neighbouring cells join
// without visible creases.
inline float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

inline float grad2(uint32_t h, float x, float y) {
  // Sixteen evenly spread unit directions.
  static const float dirs[16][2] = {
      {1.0f, 0.0f},  {0.92388f, 0.38268f},   {0.70711f, 0.70711f},   {0.38268f, 0.92388f},
      {0.0f, 1.0f},  {-0.38268f, 0.92388f},  {-0.70711f, 0.70711f},  {-0.92388f, 0.38268f},
      {-1.0f, 0.0f}, {-0.92388f, -0.38268f}, {-0.70711f, -0.70711f}, {-0.38268f, -0.92388f},
      {0.0f, -1.0f}, {0.38268f, -0.92388f},  {0.70711f, -0.70711f},  {0.92388f, -0.38268f}};
  const float* d = dirs[h & 15];
  return d[0] * x + d[1] * y;
}

// Dots the offset with one of twelve cube-edge directions. Cases 12 to 15 repeat 0, 9, 1 and 11 to
// fill the four-bit range.
inline float grad3(uint32_t h, float x, float y, float z) {
  switch (h & 15) {
    case 0:
      return x + y;
    case 1:
      return -x + y;
    case 2:
      return x - y;
    case 3:
      return -x - y;
    case 4:
      return x + z;
    case 5:
      return -x + z;
    case 6:
      return x - z;
    case 7:
      return -x - z;
    case 8:
      return y + z;
    case 9:
      return -y + z;
    case 10:
      return y - z;
    case 11:
      return -y - z;
    case 12:
      return x + y;
    case 13:
      return -y + z;
    case 14:
      return -x + y;
    default:
      return -y - z;
  }
}

}  // namespace

uint32_t hash3(int x, int y, int z, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u;
  h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
  // Rotating between the axes makes the result depend on their order; unsigned arithmetic wraps by
  // definition.
  h = (h << 13) | (h >> 19);
  h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
  h = (h << 11) | (h >> 21);
  h ^= static_cast<uint32_t>(z) * 0x27D4EB2Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

float hashUnit(int x, int y, int z, uint32_t seed) {
  // Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215/16777216
  // and never rounds up to 1.
  return static_cast<float>(hash3(x, y, z, seed) >> 8) * (1.0f / 16777216.0f);
}

namespace {

// A fixed shuffle of 0..255, doubled so that sums of two entries index without wrapping.
struct Permutation {
  int p[512];
  Permutation() {
    for (int i = 0; i < 256; ++i) p[i] = i;
    Rng rng(0x5EED);
    // Fisher-Yates shuffle: each entry swaps with one at or below it, so the table stays a
    // permutation.
    for (int i = 255; i > 0; --i) std::swap(p[i], p[rng.below(i + 1)]);
    for (int i = 0; i < 256; ++i) p[256 + i] = p[i];
  }
};
const Permutation kPerm;

// Per-seed lattice offsets, so each seed reads a different part of the table.
inline int seedOffset(uint32_t seed, int axis) { return static_cast<int>(hash3(axis, 0, 0, seed) & 255); }

}  // namespace

float perlin2(float x, float y, int periodX, int periodY, uint32_t seed) {
  // Floor, not truncation, keeps the fraction in range for negatives: -0.25 gives cell -1 and
  // fraction 0.75.
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float dx = x - fx, dy = y - fy;
  const int ox = seedOffset(seed, 0), oy = seedOffset(seed, 1);
  // Lattice indices wrap with the period first, so the noise repeats exactly.
  const int x0 = (wrap(ix, periodX) + ox) & 255, x1 = (wrap(ix + 1, periodX) + ox) & 255;
  const int y0 = (wrap(iy, periodY) + oy) & 255, y1 = (wrap(iy + 1, periodY) + oy) & 255;
  const int* P = kPerm.p;
  const float n00 = grad2(P[P[x0] + y0], dx, dy);
  const float n10 = grad2(P[P[x1] + y0], dx - 1.0f, dy);
  const float n01 = grad2(P[P[x0] + y1], dx, dy - 1.0f);
  const float n11 = grad2(P[P[x1] + y1], dx - 1.0f, dy - 1.0f);
  const float u = fade(dx), v = fade(dy);
  // With unit gradients the raw blend peaks near 0.7071, at a cell centre, so the factor stretches
  // it to about 1.
  return 1.41421f * lerp(lerp(n00, n10, u), lerp(n01, n11, u), v);
}

float fbm2(float x, float y, int periodX, int periodY, int octaves, uint32_t seed, float gain) {
  float sum = 0.0f, amp = 1.0f, norm = 0.0f;
  for (int k = 0; k < octaves; ++k) {
    // Each octave gets its own seed, so the layers don't line up. At least one octave is needed,
    // or norm stays 0.
    sum += amp * perlin2(x, y, periodX, periodY, seed + 101u * k);
    norm += amp;
    amp *= gain;
    x *= 2.0f;
    y *= 2.0f;
    // Periods double with the coordinates: a period of 4 becomes 8 over doubled x, still 4
    // original units.
    periodX *= 2;
    periodY *= 2;
  }
  return sum / norm;
}

float perlin3(float x, float y, float z, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  // Masking makes the noise repeat every 256 cells along each axis.
  const int ix = (static_cast<int>(fx) + seedOffset(seed, 0)) & 255;
  const int iy = (static_cast<int>(fy) + seedOffset(seed, 1)) & 255;
  const int iz = (static_cast<int>(fz) + seedOffset(seed, 2)) & 255;
  const float dx = x - fx, dy = y - fy, dz = z - fz;
  const float u = fade(dx), v = fade(dy), w = fade(dz);
  const int* P = kPerm.p;
  // The +1 neighbours aren't masked; the largest index, 255 + 255 + 1 = 511, still fits the
  // doubled table.
  const int a = P[ix] + iy, aa = P[a] + iz, ab = P[a + 1] + iz;
  const int b = P[ix + 1] + iy, ba = P[b] + iz, bb = P[b + 1] + iz;
  const float x1 = lerp(grad3(P[aa], dx, dy, dz), grad3(P[ba], dx - 1, dy, dz), u);
  const float x2 = lerp(grad3(P[ab], dx, dy - 1, dz), grad3(P[bb], dx - 1, dy - 1, dz), u);
  const float x3 = lerp(grad3(P[aa + 1], dx, dy, dz - 1), grad3(P[ba + 1], dx - 1, dy, dz - 1), u);
  const float x4 = lerp(grad3(P[ab + 1], dx, dy - 1, dz - 1), grad3(P[bb + 1], dx - 1, dy - 1, dz - 1), u);
  return lerp(lerp(x1, x2, v), lerp(x3, x4, v), w);
}

float fbm3(float x, float y, float z, int octaves, uint32_t seed, float gain) {
  float sum = 0.0f, amp = 1.0f, norm = 0.0f;
  for (int k = 0; k < octaves; ++k) {
    sum += amp * perlin3(x, y, z, seed + 101u * k);
    norm += amp;
    amp *= gain;
    // A slight turn between octaves hides the lattice.
    const float nx = 1.6f * x + 1.2f * z, nz = -1.2f * x + 1.6f * z;
    x = nx;
    z = nz;
    y *= 2.0f;
  }
  return sum / norm;
}

Worley worley2(float x, float y, int periodX, int periodY, uint32_t seed) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  Worley r{1e9f, 1e9f, 0};
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const int cx = ix + i, cy = iy + j;
      const int wx = wrap(cx, periodX), wy = wrap(cy, periodY);
      // The hash takes the wrapped cell but the position uses the unwrapped one, so points repeat
      // across the seam at correct distances. The third argument separates the x, y and cell-id
      // values.
      const float px = cx + hashUnit(wx, wy, 1, seed), py = cy + hashUnit(wx, wy, 2, seed);
      const float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
      if (d < r.f1) {
        // The old nearest distance must move to f2 before f1 is overwritten.
        r.f2 = r.f1;
        r.f1 = d;
        r.cell = hash3(wx, wy, 3, seed);
      } else if (d < r.f2) {
        r.f2 = d;
      }
    }
  }
  return r;
}

// Steps the state by an odd constant, then scrambles a copy. Every draw advances the state once,
// so adding or reordering draws changes all later values.
uint64_t Rng::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float Rng::unit() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }

float Rng::range(float lo, float hi) { return lo + (hi - lo) * unit(); }

// n must be positive: zero would divide by zero, and a negative would convert to a huge unsigned
// divisor.
int Rng::below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

}  // namespace content
