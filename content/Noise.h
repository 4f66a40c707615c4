#pragma once
// Deterministic noise for the generated textures. Every function is a pure function of its
// arguments and seed, so the generator writes the same bytes on every run. The 2D functions
// repeat with the given lattice period (in lattice cells) so that textures tile seamlessly.
#include <cstdint>

namespace content {

uint32_t hash3(int x, int y, int z, uint32_t seed);
// Uniform in [0, 1).
float hashUnit(int x, int y, int z, uint32_t seed);

// Gradient noise in about [-1, 1], repeating every periodX cells in x and periodY in y.
float perlin2(float x, float y, int periodX, int periodY, uint32_t seed);
// Sum of octaves; octave k has period << k, so the sum repeats like octave 0.
float fbm2(float x, float y, int periodX, int periodY, int octaves, uint32_t seed, float gain = 0.5f);

// Gradient noise in 3D (no period), about [-1, 1].
float perlin3(float x, float y, float z, uint32_t seed);
float fbm3(float x, float y, float z, int octaves, uint32_t seed, float gain = 0.5f);

// Cellular noise, one feature point per cell on a lattice repeating every period cells.
// f1 and f2 are the distances (in cells) to the nearest and second nearest point; cell
// identifies the nearest point's cell for per-cell colouring.
struct Worley {
  float f1;
  float f2;
  uint32_t cell;
};
Worley worley2(float x, float y, int periodX, int periodY, uint32_t seed);

// Small deterministic generator (splitmix64) for placing stars, notes and the like.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t next();
  float unit();                     // [0, 1)
  float range(float lo, float hi);  // [lo, hi)
  int below(int n);                 // [0, n)

 private:
  uint64_t state_;
};

}  // namespace content
