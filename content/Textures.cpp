// The game's images: street surfaces and walls for the default and hell worlds, the prop and
// portal textures, the boost smoke sprite, and (through Backdrops.h) the skies and the title
// backdrop. Every image is procedural with fixed seeds, sized in powers of two with widths that
// are multiples of 4 (rows of 3-byte pixels stay 4-byte aligned), authored upright, and tiles
// seamlessly wherever the game repeats it.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Backdrops.h"
#include "Content.h"
#include "Image.h"
#include "Noise.h"
#include "Paint.h"

namespace content {

namespace {

using glm::vec2;
using glm::vec3;

constexpr float kTwoPi = 6.2831853f;

// ---------------------------------------------------------------------------------------------
// Height-field shading: painted relief lit from the upper left, so bevels and bolts read as
// shapes under the game's own lighting too. Heights are in pixels; image y runs downwards.

std::vector<float> shadeHeights(const std::vector<float>& h, int w, int hgt, float strength) {
  const vec3 light = glm::normalize(vec3(-0.55f, -0.6f, 0.7f));
  const float flat = light.z;
  std::vector<float> shade(h.size());
  for (int y = 0; y < hgt; ++y) {
    for (int x = 0; x < w; ++x) {
      auto at = [&](int i, int j) { return h[static_cast<size_t>(((j + hgt) % hgt)) * w + ((i + w) % w)]; };
      const float dx = 0.5f * (at(x + 1, y) - at(x - 1, y)) * strength;
      const float dy = 0.5f * (at(x, y + 1) - at(x, y - 1)) * strength;
      const vec3 n = glm::normalize(vec3(-dx, -dy, 1.0f));
      shade[static_cast<size_t>(y) * w + x] = glm::max(glm::dot(n, light), 0.0f) / flat;
    }
  }
  return shade;
}

// ---------------------------------------------------------------------------------------------
// Road markings. The road image spans the full road width in u and repeats along the driving
// direction in v; one image length holds two dashes of each lane divider. Three lanes: solid
// edge lines near both borders and dashed dividers at one and two thirds.

float roadMarkDistance(float u, float v) {
  const float edgeHalf = 0.009f, laneHalf = 0.006f;
  float d = std::fabs(u - 0.04f) - edgeHalf;
  d = std::min(d, std::fabs(u - 0.96f) - edgeHalf);
  const float along = fract(v * 2.0f) * 0.5f;  // two dash periods per image length
  for (float c : {1.0f / 3.0f, 2.0f / 3.0f})
    d = std::min(d, sdBox(vec2(u, along), vec2(c, 0.25f), vec2(laneHalf, 0.125f), 0.004f));
  return d;
}

Image makeRoad() {
  const int n = 1024;
  const float aa = 1.0f / n;
  Image img(n, n);
  img.fill([&](int x, int y, float u, float v) {
    const float stains = fbm2(u * 4, v * 4, 4, 4, 5, 11);
    const Worley stone = worley2(u * 160, v * 160, 160, 160, 12);
    const float stoneBody = sstep(0.45f, 0.28f, stone.f1);
    const float stoneTone = static_cast<float>(stone.cell & 255) / 255.0f;
    const float grain = hashUnit(x, y, 0, 13) - 0.5f;
    float base = 0.17f + 0.035f * stains;
    base += stoneBody * (stoneTone - 0.45f) * 0.09f + grain * 0.03f;
    base -= 0.03f * sstep(0.55f, 0.8f, stone.f1);
    vec3 asphalt = vec3(base) * vec3(0.97f, 0.99f, 1.03f);

    // Polished wheel paths and an oil stripe down the middle of each lane.
    float wear = 0.0f, oil = 0.0f;
    for (float lane : {1.0f / 6.0f, 0.5f, 5.0f / 6.0f}) {
      for (float side : {-0.06f, 0.06f}) {
        const float d = (u - lane - side) / 0.02f;
        wear += std::exp(-0.5f * d * d);
      }
      const float d = (u - lane) / 0.012f;
      oil += std::exp(-0.5f * d * d);
    }
    const float wearVar = 0.7f + 0.3f * fbm2(u * 2, v * 8, 2, 8, 3, 15);
    asphalt *= 1.0f - 0.1f * wear * wearVar;
    asphalt *= 1.0f - 0.18f * oil * sstep(-0.1f, 0.5f, fbm2(u * 8, v * 16, 8, 16, 4, 16));

    // A few long cracks along cell borders of a coarse cellular pattern.
    const Worley cell = worley2(u * 6, v * 6, 6, 6, 17);
    if ((cell.cell & 3) == 0) {
      const float crack = sstep(0.012f, 0.0f, cell.f2 - cell.f1);
      asphalt *= 1.0f - 0.55f * crack * sstep(-0.2f, 0.3f, fbm2(u * 24, v * 24, 24, 24, 3, 18));
    }

    const float paint = cover(roadMarkDistance(u, v), aa);
    const float keep = sstep(-0.62f, -0.42f, fbm2(u * 48, v * 48, 48, 48, 3, 14));
    const vec3 paintColour =
        vec3(0.86f, 0.86f, 0.82f) * (0.93f + 0.14f * grain) * (0.96f + 0.06f * stoneBody);
    return glm::mix(asphalt, paintColour, paint * keep);
  });
  return img;
}

vec3 lavaColour(float heat) {
  static const RampKey keys[] = {
      {0.0f, hex(0x300402)}, {0.35f, hex(0x9a1a02)}, {0.7f, hex(0xff5a0a)}, {1.0f, hex(0xffd27a)}};
  return ramp(keys, heat);
}

Image makeHellRoad() {
  const int n = 1024;
  const float aa = 1.0f / n;
  Image img(n, n);
  img.fill([&](int x, int y, float u, float v) {
    const float grain = hashUnit(x, y, 0, 23) - 0.5f;
    const float tone = 0.5f + 0.5f * fbm2(u * 6, v * 6, 6, 6, 5, 21);
    vec3 rock = glm::mix(hex(0x140b0a), hex(0x33201b), tone) * (1.0f + 0.25f * grain);
    const Worley grit = worley2(u * 128, v * 128, 128, 128, 22);
    rock *= 0.88f + 0.2f * sstep(0.5f, 0.2f, grit.f1) * static_cast<float>(grit.cell & 255) / 255.0f;

    // Glowing fissures: wide cells for the main cracks, finer ones branching off.
    const Worley big = worley2(u * 7, v * 7, 7, 7, 24);
    const Worley fine = worley2(u * 19, v * 19, 19, 19, 25);
    const float heat = sstep(-0.25f, 0.45f, fbm2(u * 10, v * 10, 10, 10, 4, 26));
    const float bigEdge = big.f2 - big.f1, fineEdge = fine.f2 - fine.f1;
    const float core = sstep(0.022f, 0.004f, bigEdge) + 0.6f * sstep(0.03f, 0.008f, fineEdge) * heat;
    const float halo = std::exp(-bigEdge / 0.05f) * 0.5f + std::exp(-fineEdge / 0.05f) * 0.15f * heat;
    rock *= 1.0f - 0.6f * sstep(0.06f, 0.0f, bigEdge);  // charred rims
    vec3 colour =
        rock + lavaColour(0.45f + 0.5f * heat) * glm::min(core, 1.0f) * heat + hex(0x8a1602) * halo * heat;

    // Lane markings as streams of molten rock with a hot core and a red halo.
    const float d = roadMarkDistance(u, v);
    const float mark = cover(d, aa);
    const float inner = cover(d + 0.004f, aa);
    const float flicker = 0.85f + 0.15f * fbm2(u * 64, v * 64, 64, 64, 2, 27);
    const vec3 markColour = glm::mix(hex(0xff6a12), hex(0xffe08a), inner) * flicker;
    colour = glm::mix(colour, markColour, mark);
    colour += hex(0xb02404) * 0.55f * std::exp(-glm::max(d, 0.0f) / 0.01f) * (1.0f - mark);
    return colour;
  });
  return img;
}

// ---------------------------------------------------------------------------------------------
// Walls. Both repeat in u and v; they serve the walls of straights and the curve borders.

Image makeSteelWall() {
  const int n = 512;
  std::vector<float> height(n * n);
  std::vector<vec3> albedo(n * n), glow(n * n);
  const vec2 bolts[] = {{0.08f, 0.1f}, {0.92f, 0.1f}, {0.08f, 0.9f}, {0.92f, 0.9f}};
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
      const float pu = fract(u * 2), pv = fract(v * 2);
      const int panel = static_cast<int>(u * 2) + 2 * static_cast<int>(v * 2);
      const float px = n / 2.0f;  // pixels per panel
      const float border = std::min(std::min(pu, 1 - pu), std::min(pv, 1 - pv)) * px;
      float h = 6.0f * sstep(2.0f, 9.0f, border);
      // A recessed light channel along the middle of the image.
      const float fromMiddle = std::fabs(v - 0.5f) * n;
      h -= 4.0f * sstep(11.0f, 8.0f, fromMiddle);

      const float brushed = fbm2(u * 4, v * 128, 4, 128, 3, 31);
      float tone = 0.94f + 0.1f * hashUnit(panel, 0, 0, 32);
      vec3 a = hex(0x6b7480) * tone * (0.93f + 0.1f * brushed);
      a *= 0.9f + 0.12f * fbm2(u * 8, v * 8, 8, 8, 4, 33);

      // Bolts with rust running down beneath them.
      for (const vec2& b : bolts) {
        const float d = glm::length(vec2((pu - b.x) * px, (pv - b.y) * px));
        if (d < 8.0f) h += 3.0f * std::sqrt(1.0f - (d / 8.0f) * (d / 8.0f));
        const float across = (pu - b.x) * px / 3.5f;
        const float below = (pv - b.y) * px;
        if (below > 6.0f) {
          const float streak = std::exp(-0.5f * across * across) * std::exp(-(below - 6.0f) / 60.0f);
          const float broken = sstep(-0.3f, 0.3f, fbm2(u * 16, v * 4, 16, 4, 3, 34));
          a = glm::mix(a, hex(0x6a3a1e), 0.6f * streak * broken);
        }
      }
      // Grime gathers at the bottom of each panel.
      const float dirt = sstep(0.55f, 1.0f, pv) * (0.6f + 0.4f * fbm2(u * 16, v * 16, 16, 16, 3, 35));
      a *= 1.0f - 0.3f * dirt;
      a *= 1.0f - 0.5f * sstep(3.0f, 0.0f, border);  // dark seams

      vec3 g(0.0f);
      if (fromMiddle < 11.0f) {
        a = hex(0x1c232b);
        const float core = std::exp(-0.5f * (fromMiddle / 2.5f) * (fromMiddle / 2.5f));
        const float pulse = 0.8f + 0.2f * std::cos(kTwoPi * u * 8.0f);
        g = (hex(0x38e8ff) * core + hex(0x0a6a90) * std::exp(-fromMiddle / 5.0f)) * pulse;
      }
      const size_t i = static_cast<size_t>(y) * n + x;
      height[i] = h;
      albedo[i] = a;
      glow[i] = g;
    }
  }
  const auto shade = shadeHeights(height, n, n, 0.6f);
  Image img(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const size_t i = static_cast<size_t>(y) * n + x;
      img.at(x, y) = albedo[i] * (0.25f + 0.75f * shade[i]) + glow[i];
    }
  return img;
}

Image makeLavaBrickWall() {
  const int n = 512;
  const int rows = 8, perRow = 4;
  const float brickH = static_cast<float>(n) / rows, brickW = static_cast<float>(n) / perRow;
  std::vector<float> height(n * n);
  std::vector<vec3> albedo(n * n), glow(n * n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
      // Irregular joints: the lattice is warped a little by periodic noise.
      const float wu = u + 0.006f * fbm2(u * 8, v * 8, 8, 8, 3, 41);
      const float wv = v + 0.006f * fbm2(u * 8 + 3.7f, v * 8, 8, 8, 3, 42);
      const float rowF = wv * rows;
      const int row = static_cast<int>(std::floor(rowF));
      const float shift = (row & 1) ? 0.5f : 0.0f;
      const float colF = wu * perRow + shift;
      const int col = static_cast<int>(std::floor(colF));
      const float bx = fract(colF), by = fract(rowF);
      const float d = std::min(std::min(bx, 1 - bx) * brickW, std::min(by, 1 - by) * brickH);
      const int brickRow = ((row % rows) + rows) % rows, brickCol = ((col % perRow) + perRow) % perRow;
      const float tone = hashUnit(brickCol, brickRow, 0, 43);
      const float mortarHalf = 3.0f;

      const float chips = fbm2(u * 32, v * 32, 32, 32, 4, 44);
      float h = 8.0f * sstep(mortarHalf - 0.5f, mortarHalf + 7.0f, d) + 1.5f * chips;
      vec3 a = glm::mix(hex(0x221210), hex(0x4a2a20), tone) * (0.8f + 0.35f * (0.5f + 0.5f * chips));
      a *= 0.85f + 0.3f * hashUnit(x, y, 0, 45);

      const float heat = sstep(-0.35f, 0.35f, fbm2(u * 6, v * 6, 6, 6, 4, 46));
      vec3 g(0.0f);
      if (d < mortarHalf) {
        const float core = 1.0f - d / mortarHalf;
        g = lavaColour(0.4f + 0.55f * heat * core) * (0.5f + 0.5f * heat);
        a = vec3(0.05f, 0.02f, 0.01f);
      } else {
        // Heat spills onto the brick edges, and a few bricks carry glowing cracks.
        g = hex(0xa02204) * std::exp(-(d - mortarHalf) / 3.5f) * (0.3f + 0.7f * heat) * 0.6f;
        if (tone < 0.3f) {
          const Worley c = worley2(u * 12, v * 12, 12, 12, 47 + brickCol + 7 * brickRow);
          const float broken = sstep(0.1f, 0.3f, fbm2(u * 24, v * 24, 24, 24, 3, 48 + brickRow));
          const float crack =
              sstep(0.03f, 0.005f, c.f2 - c.f1) * broken * sstep(mortarHalf + 2.0f, mortarHalf + 10.0f, d);
          g += lavaColour(0.5f + 0.4f * heat) * crack * 0.8f;
          h -= 3.0f * crack;
        }
      }
      const size_t i = static_cast<size_t>(y) * n + x;
      height[i] = h;
      albedo[i] = a;
      glow[i] = g;
    }
  }
  const auto shade = shadeHeights(height, n, n, 0.7f);
  Image img(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const size_t i = static_cast<size_t>(y) * n + x;
      img.at(x, y) = albedo[i] * (0.2f + 0.8f * shade[i]) + glow[i];
    }
  return img;
}

// ---------------------------------------------------------------------------------------------
// Props and portal.

// Ape fur: strands running down the image, curling slowly, dark roots and lighter tips.
Image makeFur() {
  const int n = 512;
  Image img(n, n);
  img.fill([&](int, int, float u, float v) {
    const float flowU = u + 0.035f * fbm2(u * 4, v * 4, 4, 4, 3, 51);
    const float flowV = v + 0.02f * fbm2(u * 4 + 2.3f, v * 4, 4, 4, 3, 52);
    const float strands = fbm2(flowU * 96, flowV * 12, 96, 12, 3, 53);
    const float clumps = fbm2(flowU * 24, flowV * 6, 24, 6, 3, 54);
    const float s = clamp01(0.5f + 0.9f * strands + 0.4f * clumps);
    const float patches = 0.5f + 0.5f * fbm2(u * 3, v * 3, 3, 3, 4, 55);
    const vec3 root = glm::mix(hex(0x1e1209), hex(0x2c1a0e), patches);
    const vec3 tip = glm::mix(hex(0x7a5230), hex(0x9c7048), patches);
    return glm::mix(root, tip, s * s);
  });
  return img;
}

// Health cube face: a white medical panel in a steel frame with a raised red cross.
Image makeHealthFace() {
  const int n = 512;
  std::vector<float> height(n * n);
  std::vector<vec3> albedo(n * n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const vec2 p((x + 0.5f) / n, (y + 0.5f) / n);
      const float px = 1.0f / n;
      const float frame = sdBox(p, vec2(0.5f), vec2(0.5f - 0.045f), 0.04f);
      const float cross = std::min(sdBox(p, vec2(0.5f), vec2(0.11f, 0.31f), 0.025f),
                                   sdBox(p, vec2(0.5f), vec2(0.31f, 0.11f), 0.025f));
      const float inFrame = cover(frame, px);
      const float inCross = cover(cross, px);
      const float speck = 0.97f + 0.03f * fbm2(p.x * 32, p.y * 32, 32, 32, 3, 61);
      vec3 a = glm::mix(hex(0x8a9098) * (0.9f + 0.1f * fbm2(p.x * 4, p.y * 64, 4, 64, 2, 62)),
                        hex(0xf2f3f0) * speck * (1.0f - 0.06f * p.y), inFrame);
      // A faint red glow around the cross on the white panel.
      a = glm::mix(a, hex(0xffc8c0),
                   inFrame * (1.0f - inCross) * 0.5f * std::exp(-glm::max(cross, 0.0f) / 0.03f));
      a = glm::mix(a, hex(0xd8141a) * (0.95f + 0.08f * speck), inCross);
      // Frame bolts in the corners.
      float h = 10.0f * sstep(0.0f, 0.012f, -frame) + 8.0f * sstep(0.0f, 0.02f, -cross);
      for (float cx : {0.022f, 0.978f})
        for (float cy : {0.022f, 0.978f}) {
          const float d = glm::length(p - vec2(cx, cy)) * n;
          if (d < 7.0f) h += 3.0f * std::sqrt(1.0f - (d / 7.0f) * (d / 7.0f));
        }
      height[static_cast<size_t>(y) * n + x] = h;
      albedo[static_cast<size_t>(y) * n + x] = a;
    }
  }
  const auto shade = shadeHeights(height, n, n, 0.5f);
  Image img(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const size_t i = static_cast<size_t>(y) * n + x;
      img.at(x, y) = albedo[i] * (0.3f + 0.7f * shade[i]);
    }
  return img;
}

// Portal ring: swirling energy bands, repeating in both directions so the ring's texture
// coordinates may wrap around it any number of times.
Image makePortal() {
  const int n = 512;
  Image img(n, n);
  static const RampKey keys[] = {{0.0f, hex(0x0a0220)},  {0.3f, hex(0x4a0f9a)},  {0.55f, hex(0x8a3cf0)},
                                 {0.75f, hex(0x2cc8ff)}, {0.92f, hex(0xc8f6ff)}, {1.0f, hex(0xffffff)}};
  img.fill([&](int, int, float u, float v) {
    const vec2 q(fbm2(u * 3, v * 3, 3, 3, 4, 71), fbm2(u * 3 + 5.2f, v * 3 + 1.3f, 3, 3, 4, 72));
    const vec2 r(fbm2(u * 3 + 2.0f * q.x, v * 3 + 2.0f * q.y, 3, 3, 4, 73),
                 fbm2(u * 3 + 2.0f * q.x + 1.7f, v * 3 + 2.0f * q.y + 9.2f, 3, 3, 4, 74));
    const float f = fbm2(u * 3 + 2.5f * r.x, v * 3 + 2.5f * r.y, 3, 3, 5, 75);
    const float bands = 0.5f + 0.5f * std::sin(kTwoPi * (v * 4.0f + u * 2.0f + 1.8f * f));
    const float energy = clamp01(0.42f + 0.9f * f + 0.45f * std::pow(bands, 4.0f));
    return ramp(keys, energy);
  });
  return img;
}

// Totem pole: three carved and painted figures stacked top to bottom, each figure shown twice
// around the pole (front and back), on vertical wood grain.
Image makeTotem() {
  const int w = 512, h = 1024;
  const vec3 red = hex(0xa8231a), black = hex(0x15100c), cream = hex(0xe8dcc0), teal = hex(0x1f7f7a),
             yellow = hex(0xd9a628);
  std::vector<float> height(static_cast<size_t>(w) * h);
  std::vector<vec3> albedo(height.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
      const float grain = fbm2(u * 24, v * 2, 24, 2, 4, 81);
      const float rings = 0.5f + 0.5f * std::sin(kTwoPi * (u * 40.0f + 3.0f * grain));
      vec3 wood = glm::mix(hex(0x6e4424), hex(0x9a6a3e), 0.5f + 0.5f * grain) * (0.9f + 0.12f * rings);
      const int figure = static_cast<int>(v * 3);
      // Local figure coordinates: s across one face (two faces around the pole), t down it.
      const vec2 p(fract(u * 2.0f), fract(v * 3.0f));
      const float px = 2.0f / w;
      float relief = 0.0f;
      vec3 a = wood;
      auto paint = [&](float sd, const vec3& colour, float raise) {
        const float c = cover(sd, px);
        a = glm::mix(a, colour * (0.9f + 0.1f * grain), c);
        relief += raise * sstep(0.004f, -0.012f, sd);
      };
      // The carved ledge between figures.
      const float ledge = std::min(p.y, 1.0f - p.y);
      relief -= 6.0f * sstep(0.03f, 0.0f, ledge);
      a *= 1.0f - 0.5f * sstep(0.025f, 0.0f, ledge);

      const float side = std::fabs(p.x - 0.5f);
      const vec2 q(0.5f + side, p.y);  // mirrored: one half describes both eyes, cheeks, wings
      if (figure == 0) {               // thunderbird: wings, brows, big eyes, hooked beak
        paint(sdEllipse(q, vec2(0.93f, 0.5f), vec2(0.1f, 0.35f)), teal, 3.0f);
        for (int k = 0; k < 4; ++k)
          paint(sdBox(q, vec2(0.93f, 0.28f + 0.12f * k), vec2(0.07f, 0.012f)), black, 1.0f);
        paint(sdEllipse(q, vec2(0.68f, 0.2f), vec2(0.13f, 0.05f)), black, 4.0f);
        paint(sdEllipse(q, vec2(0.67f, 0.33f), vec2(0.11f, 0.075f)), black, 4.0f);
        paint(sdEllipse(q, vec2(0.67f, 0.33f), vec2(0.08f, 0.05f)), cream, 5.0f);
        paint(sdCircle(q, vec2(0.66f, 0.33f), 0.032f), black, 5.0f);
        paint(sdEllipse(p, vec2(0.5f, 0.55f), vec2(0.09f, 0.22f)), yellow, 7.0f);
        paint(sdEllipse(p, vec2(0.5f, 0.72f), vec2(0.07f, 0.07f)), red, 8.0f);
        paint(sdBox(p, vec2(0.5f, 0.48f), vec2(0.05f, 0.01f)), black, 0.0f);
      } else if (figure == 1) {  // bear: ears, round eyes, snout, a mouth full of teeth
        paint(sdCircle(q, vec2(0.78f, 0.1f), 0.07f), black, 4.0f);
        paint(sdCircle(q, vec2(0.78f, 0.1f), 0.035f), red, 5.0f);
        paint(sdEllipse(q, vec2(0.66f, 0.3f), vec2(0.1f, 0.08f)), black, 4.0f);
        paint(sdEllipse(q, vec2(0.66f, 0.3f), vec2(0.07f, 0.055f)), cream, 5.0f);
        paint(sdCircle(q, vec2(0.66f, 0.31f), 0.03f), black, 5.0f);
        paint(sdEllipse(q, vec2(0.8f, 0.5f), vec2(0.07f, 0.09f)), teal, 3.0f);
        paint(sdEllipse(p, vec2(0.5f, 0.47f), vec2(0.08f, 0.09f)), red, 7.0f);
        paint(sdEllipse(p, vec2(0.5f, 0.47f), vec2(0.045f, 0.03f)), black, 7.0f);
        paint(sdEllipse(p, vec2(0.5f, 0.74f), vec2(0.22f, 0.1f)), red, 4.0f);
        paint(sdEllipse(p, vec2(0.5f, 0.74f), vec2(0.18f, 0.065f)), black, 2.0f);
        for (int k = -3; k <= 3; ++k)
          paint(sdBox(p, vec2(0.5f + 0.045f * k, 0.7f), vec2(0.016f, 0.022f), 0.006f), cream, 3.0f);
      } else {  // frog: wide eyes on top, long grin, spotted cheeks
        paint(sdCircle(q, vec2(0.67f, 0.22f), 0.1f), teal, 5.0f);
        paint(sdCircle(q, vec2(0.67f, 0.22f), 0.07f), cream, 6.0f);
        paint(sdEllipse(q, vec2(0.67f, 0.23f), vec2(0.025f, 0.05f)), black, 6.0f);
        paint(sdCircle(q, vec2(0.82f, 0.52f), 0.05f), yellow, 3.0f);
        paint(sdCircle(q, vec2(0.9f, 0.62f), 0.03f), yellow, 3.0f);
        paint(sdEllipse(p, vec2(0.5f, 0.45f), vec2(0.05f, 0.03f)), black, 4.0f);
        paint(sdEllipse(p, vec2(0.5f, 0.68f), vec2(0.3f, 0.11f)), red, 4.0f);
        paint(std::max(sdEllipse(p, vec2(0.5f, 0.64f), vec2(0.27f, 0.09f)), -(p.y - 0.66f)), black, 2.0f);
      }
      const size_t i = static_cast<size_t>(y) * w + x;
      height[i] = relief;
      albedo[i] = a;
    }
  }
  const auto shade = shadeHeights(height, w, h, 0.8f);
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      img.at(x, y) = albedo[i] * (0.3f + 0.7f * shade[i]);
    }
  return img;
}

// Boost smoke sprite. The particles read it as RGB, so brightness carries the shape: a soft,
// lumpy puff that fades to exact black well inside the border, so no square edge shows.
Image makeSmog() {
  const int n = 256;
  Image img(n, n);
  Rng rng(91);
  struct Blob {
    vec2 c;
    float r, weight;
  };
  std::vector<Blob> blobs;
  for (int k = 0; k < 7; ++k) {
    const float a = rng.range(0.0f, kTwoPi), d = k == 0 ? 0.0f : rng.range(0.06f, 0.17f);
    blobs.push_back({vec2(0.5f + d * std::cos(a), 0.5f + d * std::sin(a)), rng.range(0.12f, 0.2f),
                     rng.range(0.6f, 1.0f)});
  }
  img.fill([&](int, int, float u, float v) {
    const vec2 p(u, v);
    float density = 0.0f;
    for (const Blob& b : blobs) {
      const float d = glm::length(p - b.c) / b.r;
      density += b.weight * std::exp(-2.2f * d * d);
    }
    const float wisps = fbm2(u * 8, v * 8, 8, 8, 5, 92);
    density *= 0.6f + 0.55f * wisps + 0.25f;
    const float r = glm::length(p - vec2(0.5f)) / 0.5f;
    density *= sstep(0.94f, 0.5f, r);
    const float value = 0.9f * (1.0f - std::exp(-1.3f * glm::max(density, 0.0f)));
    return vec3(value) * vec3(1.0f, 0.98f, 0.95f);
  });
  return img;
}

struct TextureJob {
  const char* path;
  std::function<Image()> make;
  bool jpeg;
};

}  // namespace

bool writeTextures(const std::string& root, FileList& written) {
  const std::vector<TextureJob> jobs = {
      {"Textures/ground_street_with_lines_dark.png", makeRoad, false},
      {"Textures/ground_street_with_lines_dark_hell.png", makeHellRoad, false},
      {"Textures/Street/StreetStraight2.png", makeSteelWall, false},
      {"Textures/Street/ground_street_with_lines_dark_hell.png", makeLavaBrickWall, false},
      {"Textures/skyboxes/skybox_sunset.png", makeSunsetSky, false},
      {"Textures/skybox_big_moon.png", makeMoonSky, false},
      {"Textures/skyboxes/skybox_bluesky.png", makeBlueSky, false},
      {"Textures/skyboxes/skybox_hell.png", makeHellSky, false},
      {"Textures/Menue/Welcome.jpg", makeWelcomePanel, true},
      {"Textures/portal.png", makePortal, false},
      {"Textures/totem_pole_tex.png", makeTotem, false},
      {"Textures/affe_tex.png", makeFur, false},
      {"Textures/test1_tex.png", makeHealthFace, false},
      {"Textures/white.jpg", [] { return Image(128, 128, vec3(1.0f)); }, true},
      {"Textures/smog1.png", makeSmog, false},
  };
  bool ok = true;
  for (const TextureJob& job : jobs) {
    const Image img = job.make();
    const std::string path = root + "/" + job.path;
    ok = (job.jpeg ? writeJpg(img, path, 92) : writePng(img, path)) && ok;
    written.push_back(job.path);
  }
  return ok;
}

}  // namespace content
