/*
 * Turns a line of text into a solid mesh using the outlines of a font. FreeType feeds a glyph's
 * outline through four callbacks that flatten its curves into polygons; these are cleaned, sorted
 * into filled areas and holes, and cut into triangles. Glyph work happens in font units, and the
 * layout lambdas at the end scale, centre and turn the points. Front faces, back faces and side
 * walls then come from the same stored triangles and contours. A glyph that fails sets the error
 * and the return value, but the rest of the text is still built.
 */
#include "TextMesh.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace content {

namespace {

using Point = glm::dvec2;
using Contour = std::vector<Point>;
using Triangle = std::array<Point, 3>;

// Twice the signed area of the triangle o, a, b: positive when the path turns left. The
// orientation tests below depend on this sign.
double cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Shoelace sum: positive for counter-clockwise contours and negative for clockwise ones.
double signedArea(const Contour& c) {
  double sum = 0.0;
  for (size_t i = 0; i < c.size(); ++i) {
    const Point a = c[i], b = c[(i + 1) % c.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return 0.5 * sum;
}

// Even-odd test that counts the edges crossed by a ray from `p` towards +x. Comparing the two ends
// with the same strict test counts a vertex on the ray once and skips horizontal edges, so the
// division cannot hit zero.
bool containsPoint(const Contour& c, Point p) {
  bool inside = false;
  for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
    const Point a = c[i], b = c[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// ---- Outline flattening ------------------------------------------------------------------

struct Flattener {
  // Points are appended to the last contour, so moveTo must open one before a line or curve
  // arrives.
  std::vector<Contour> contours;
  Point last{0, 0};

  void lineTo(Point p) {
    contours.back().push_back(p);
    last = p;
  }
  double segmentLength = 90.0;  // font units per straight piece of a flattened curve
  // Piece count for a curve, from the length of its control polygon, which is at least that of the
  // curve. A length of 200 units at 90 per piece gives 3; the result is held between 1 and 12.
  int steps(double controlLength) const {
    return std::clamp(static_cast<int>(std::ceil(controlLength / segmentLength)), 1, 12);
  }
};

Point toPoint(const FT_Vector* v) { return {static_cast<double>(v->x), static_cast<double>(v->y)}; }

// Opens a new contour. Like the other callbacks it returns 0, since any other value would make
// FreeType stop the decomposition.
int moveTo(const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  f->contours.emplace_back();
  f->lineTo(toPoint(to));
  return 0;
}

int lineTo(const FT_Vector* to, void* user) {
  static_cast<Flattener*>(user)->lineTo(toPoint(to));
  return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  // The start point is copied because lineTo moves `last` while the loop still needs it. The loop
  // begins at 1, as the start is already in the contour.
  const Point p0 = f->last, p1 = toPoint(control), p2 = toPoint(to);
  const int n = f->steps(glm::length(p1 - p0) + glm::length(p2 - p1));
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, s = 1.0 - t;
    f->lineTo(s * s * p0 + 2.0 * s * t * p1 + t * t * p2);
  }
  return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  const Point p0 = f->last, p1 = toPoint(c1), p2 = toPoint(c2), p3 = toPoint(to);
  const int n = f->steps(glm::length(p1 - p0) + glm::length(p2 - p1) + glm::length(p3 - p2));
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, s = 1.0 - t;
    f->lineTo(s * s * s * p0 + 3.0 * s * s * t * p1 + 3.0 * s * t * t * p2 + t * t * t * p3);
  }
  return 0;
}

// Drops repeated points (including a closing copy of the first) and points on a straight line.
Contour cleaned(const Contour& raw) {
  Contour c;
  for (const Point& p : raw)
    if (c.empty() || glm::length(p - c.back()) > 1e-6) c.push_back(p);
  while (c.size() > 1 && glm::length(c.front() - c.back()) <= 1e-6) c.pop_back();
  bool changed = true;
  while (changed && c.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < c.size() && c.size() >= 3; ++i) {
      const Point a = c[(i + c.size() - 1) % c.size()], b = c[i], d = c[(i + 1) % c.size()];
      // The tolerance grows with the squared distance between the neighbours, so the test behaves
      // alike for long and short spans. Erasing shifts the next point into this index and the loop
      // steps past it, hence the repeated passes until nothing changes. The result can have fewer
      // than three points, which the caller has to check.
      if (std::fabs(cross(a, b, d)) <= 1e-9 * glm::length(d - a) * glm::length(d - a) + 1e-9) {
        c.erase(c.begin() + static_cast<long>(i));
        changed = true;
      }
    }
  }
  return c;
}

// ---- Triangulation -----------------------------------------------------------------------

// Joins each hole (clockwise) into the outer contour (counter-clockwise) by a two-way cut from
// the hole's rightmost point to a vertex of the polygon it can see.
Contour bridgeHoles(Contour polygon, std::vector<Contour> holes) {
  auto rightmost = [](const Contour& h) {
    size_t best = 0;
    for (size_t i = 1; i < h.size(); ++i)
      if (h[i].x > h[best].x || (h[i].x == h[best].x && h[i].y < h[best].y)) best = i;
    return best;
  };
  // Holes are joined from right to left. By the time a hole casts its ray to the right, the holes
  // beyond it are already part of the polygon and can be hit like any other edge.
  std::sort(holes.begin(), holes.end(),
            [&](const Contour& a, const Contour& b) { return a[rightmost(a)].x > b[rightmost(b)].x; });
  for (const Contour& hole : holes) {
    const size_t m = rightmost(hole);
    const Point mp = hole[m];
    // Nearest crossing of the ray from mp towards +x with an edge of the polygon.
    double bestX = 1e300;
    size_t bestEdge = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
      const Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
      // Skips edges lying wholly above or below the ray but keeps those that touch it with an end
      // point. Horizontal edges are skipped next because the crossing formula divides by their
      // height.
      if ((a.y > mp.y) == (b.y > mp.y) && a.y != mp.y && b.y != mp.y) continue;
      if (a.y == b.y) continue;
      if (std::min(a.y, b.y) > mp.y || std::max(a.y, b.y) < mp.y) continue;
      const double x = a.x + (mp.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x >= mp.x && x < bestX) {
        bestX = x;
        bestEdge = i;
      }
    }
    const Point hit(bestX, mp.y);
    const size_t a = bestEdge, b = (bestEdge + 1) % polygon.size();
    // Of the edge's two ends, the one further right is tried first. If the ray meets a vertex
    // exactly, that vertex is visible and is used directly.
    size_t target = polygon[a].x > polygon[b].x ? a : b;
    if (polygon[a] == hit) target = a;
    if (polygon[b] == hit) target = b;
    // A reflex vertex inside the triangle (mp, hit, target) would block the cut: take the one
    // closest in angle to the ray instead.
    if (polygon[target] != hit) {
      double bestAngle = 1e300, bestDistance = 1e300;
      const Point t = polygon[target];
      for (size_t i = 0; i < polygon.size(); ++i) {
        const Point prev = polygon[(i + polygon.size() - 1) % polygon.size()];
        const Point p = polygon[i], next = polygon[(i + 1) % polygon.size()];
        if (i == target || cross(prev, p, next) > 0.0) continue;  // convex vertices cannot block
        const double d1 = cross(mp, hit, p), d2 = cross(hit, t, p), d3 = cross(t, mp, p);
        // Mixed signs mean the point is outside the triangle, whichever way the triangle is wound.
        // Points on its border count as inside.
        const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
        if (neg && pos) continue;
        const double angle = std::atan2(std::fabs(p.y - mp.y), p.x - mp.x);
        const double distance = glm::length(p - mp);
        if (angle < bestAngle || (angle == bestAngle && distance < bestDistance)) {
          bestAngle = angle;
          bestDistance = distance;
          target = i;
        }
      }
    }
    Contour merged(polygon.begin(), polygon.begin() + static_cast<long>(target) + 1);
    // Walks around the hole and back to its starting point, after which the polygon resumes from
    // `target` again. Both ends of the cut thus appear twice: a square with a square hole becomes
    // 4 + 4 + 2 = 10 points.
    for (size_t k = 0; k <= hole.size(); ++k) merged.push_back(hole[(m + k) % hole.size()]);
    merged.insert(merged.end(), polygon.begin() + static_cast<long>(target), polygon.end());
    polygon.swap(merged);
  }
  return polygon;
}

// Ear clipping of a simple counter-clockwise polygon (bridged holes allowed). Returns false when
// it had to give up on some part of the polygon.
bool earClip(Contour polygon, std::vector<Triangle>& out) {
  // Each ear removes one vertex and emits one triangle, so a polygon of 10 points yields 8
  // triangles when nothing has to be dropped.
  while (polygon.size() > 3) {
    const size_t n = polygon.size();
    bool clipped = false;
    for (size_t i = 0; i < n && !clipped; ++i) {
      const Point a = polygon[(i + n - 1) % n], b = polygon[i], c = polygon[(i + 1) % n];
      const double turn = cross(a, b, c);
      if (turn <= 0.0) continue;
      bool blocked = false;
      for (size_t k = 0; k < n && !blocked; ++k) {
        const Point p = polygon[k];
        // Compared by position and not by index, because a bridged polygon holds the cut's end
        // points twice. The copy of a corner would otherwise block a valid ear.
        if (p == a || p == b || p == c) continue;
        blocked = cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
      }
      if (blocked) continue;
      out.push_back({a, b, c});
      polygon.erase(polygon.begin() + static_cast<long>(i));
      clipped = true;
    }
    if (clipped) continue;
    // No ear: drop a vertex that adds no area, or else give up on the rest.
    bool dropped = false;
    for (size_t i = 0; i < n && !dropped; ++i) {
      const Point a = polygon[(i + n - 1) % n], b = polygon[i], c = polygon[(i + 1) % n];
      if (std::fabs(cross(a, b, c)) <= 1e-9) {
        polygon.erase(polygon.begin() + static_cast<long>(i));
        dropped = true;
      }
    }
    // Triangles found before giving up stay in `out`.
    if (!dropped) return false;
  }
  if (polygon.size() == 3 && cross(polygon[0], polygon[1], polygon[2]) > 0.0)
    out.push_back({polygon[0], polygon[1], polygon[2]});
  return true;
}

// Triangulates a glyph's contours (any orientation, nested to any depth).
bool triangulate(const std::vector<Contour>& contours, std::vector<Triangle>& out) {
  const size_t n = contours.size();
  std::vector<int> depth(n, 0);
  std::vector<double> area(n);
  for (size_t i = 0; i < n; ++i) area[i] = std::fabs(signedArea(contours[i]));
  // Nesting depth is the number of larger contours around a contour. Even depths are filled and
  // odd ones are holes: the letter O gives 0 and 1. Testing a single point is enough as long as
  // contours do not cross each other.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      if (i != j && area[j] > area[i] && containsPoint(contours[j], contours[i][0])) ++depth[i];
  bool ok = true;
  for (size_t i = 0; i < n; ++i) {
    if (depth[i] % 2 != 0) continue;
    Contour outer = contours[i];
    // bridgeHoles and earClip need the outside counter-clockwise and holes clockwise. Fonts differ
    // in their winding, so both are set here.
    if (signedArea(outer) < 0) std::reverse(outer.begin(), outer.end());
    std::vector<Contour> holes;
    double expected = std::fabs(signedArea(outer));
    for (size_t j = 0; j < n; ++j) {
      if (depth[j] != depth[i] + 1 || area[j] >= area[i] || !containsPoint(contours[i], contours[j][0]))
        continue;
      // Only holes whose nearest enclosing contour is this one.
      bool nearer = false;
      for (size_t k = 0; k < n && !nearer; ++k)
        nearer = k != i && k != j && depth[k] == depth[i] && area[k] < area[i] && area[k] > area[j] &&
                 containsPoint(contours[k], contours[j][0]);
      if (nearer) continue;
      Contour hole = contours[j];
      if (signedArea(hole) > 0) std::reverse(hole.begin(), hole.end());
      expected -= std::fabs(signedArea(hole));
      holes.push_back(hole);
    }
    std::vector<Triangle> triangles;
    // earClip stands first in the expression so that it still runs after an earlier contour has
    // failed.
    ok = earClip(bridgeHoles(outer, holes), triangles) && ok;
    double covered = 0.0;
    for (const Triangle& t : triangles) covered += 0.5 * cross(t[0], t[1], t[2]);
    // The triangles must cover the outer area minus the holes, within 0.1 percent plus one square
    // unit. This catches a bad cut that ear clipping did not notice itself.
    if (std::fabs(covered - expected) > 1e-3 * expected + 1.0) ok = false;
    out.insert(out.end(), triangles.begin(), triangles.end());
  }
  return ok;
}

}  // namespace

bool buildText(const std::string& fontPath, const TextLayout& layout, bool turned, glm::vec3 offset,
               ModelMesh& out, std::string& error) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    error = "FreeType could not be initialised";
    return false;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
    error = "cannot load the font " + fontPath;
    FT_Done_FreeType(library);
    return false;
  }
  // Unscaled loading keeps coordinates, advances and kerning in font units.
  const FT_Int32 flags = FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING;
  // Used when the font's H cannot be loaded; otherwise the top of the H sets the cap height. For a
  // capHeight of 0.7 and an H 1400 units tall, the scale is 0.0005.
  double capUnits = 0.7 * face->units_per_EM;
  if (FT_Load_Char(face, 'H', flags) == 0) {
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    capUnits = static_cast<double>(box.yMax);
  }
  const double scale = layout.capHeight / capUnits;
  const FT_Pos strength = static_cast<FT_Pos>(std::lround(layout.embolden * face->units_per_EM));

  // Glyph triangles and contours in font units along the baseline, then laid out.
  struct Placed {
    std::vector<Triangle> triangles;
    std::vector<Contour> contours;
    double penX;
  };
  std::vector<Placed> glyphs;
  double pen = 0.0;
  FT_UInt previous = 0;
  FT_Outline_Funcs funcs{moveTo, lineTo, conicTo, cubicTo, 0, 0};
  bool ok = true;
  for (char32_t ch : layout.text) {
    const FT_UInt index = FT_Get_Char_Index(face, ch);
    // Index 0 means there is no glyph, and it is also the starting value, so neither the first
    // character nor one next to a missing glyph is kerned.
    if (previous != 0 && index != 0 && FT_HAS_KERNING(face)) {
      FT_Vector kern;
      if (FT_Get_Kerning(face, previous, index, FT_KERNING_UNSCALED, &kern) == 0) pen += kern.x;
    }
    previous = index;
    if (index == 0 || FT_Load_Glyph(face, index, flags) != 0) {
      error = "the font has no glyph for a character of the text";
      ok = false;
      continue;
    }
    FT_Outline& outline = face->glyph->outline;
    if (strength > 0) FT_Outline_EmboldenXY(&outline, strength, strength);
    Flattener flat;
    // Smaller text needs fewer pieces per curve to look just as round on screen.
    flat.segmentLength = 90.0 * std::max(1.0, 1.2 / static_cast<double>(layout.capHeight));
    FT_Outline_Decompose(&outline, &funcs, &flat);
    Placed placed;
    placed.penX = pen + strength * 0.5;
    for (const Contour& raw : flat.contours) {
      Contour c = cleaned(raw);
      // Slivers are dropped here, which also ensures that triangulate gets contours with a first
      // point to test.
      if (c.size() >= 3 && std::fabs(signedArea(c)) > 1.0) placed.contours.push_back(c);
    }
    if (!triangulate(placed.contours, placed.triangles)) {
      error = "a glyph of the text could not be triangulated";
      ok = false;
    }
    glyphs.push_back(placed);
    // The advance grows with the emboldening, so thicker strokes do not eat up the gaps between
    // letters. Characters without an outline, such as spaces, still move the pen.
    pen += static_cast<double>(face->glyph->advance.x) + strength;
  }
  // The outlines were copied into `glyphs`, so FreeType is no longer needed.
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  // The line's ink from its first pen position to the end of its last advance, centred.
  const double width = pen * scale;
  // Centring applies to the width; vertically, centre.y is where the baseline goes.
  const glm::dvec2 origin(layout.centre.x - 0.5 * width, layout.centre.y);
  auto place = [&](Point p, double penX, float z) {
    const glm::dvec2 plane = origin + (p + Point(penX, 0.0)) * scale;
    // Negating both axes is a half turn and not a mirror image, so the triangles keep their
    // winding.
    const glm::vec2 q = turned ? glm::vec2(-plane.x, -plane.y) : glm::vec2(plane);
    return glm::vec3(q.x, q.y, z) + offset;
  };
  auto uvOf = [&](Point p, double penX) {
    // Measured in cap heights from the start of the baseline, so v is 0 at the baseline and 1 at
    // the top of a capital. Turning and offset do not affect it.
    return glm::vec2((p + Point(penX, 0.0)) * scale / static_cast<double>(layout.capHeight));
  };
  const glm::vec3 front(0, 0, 1), back(0, 0, -1);
  for (const Placed& g : glyphs) {
    for (const Triangle& t : g.triangles) {
      out.triangle({place(t[0], g.penX, 0), front, uvOf(t[0], g.penX)},
                   {place(t[1], g.penX, 0), front, uvOf(t[1], g.penX)},
                   {place(t[2], g.penX, 0), front, uvOf(t[2], g.penX)});
      // The back face swaps two corners to reverse the winding, as it is seen from the other side.
      out.triangle({place(t[0], g.penX, -layout.depth), back, uvOf(t[0], g.penX)},
                   {place(t[2], g.penX, -layout.depth), back, uvOf(t[2], g.penX)},
                   {place(t[1], g.penX, -layout.depth), back, uvOf(t[1], g.penX)});
    }
    // Side walls, facing away from the filled side of each contour edge.
    for (const Contour& c : g.contours) {
      double along = 0.0;
      for (size_t i = 0; i < c.size(); ++i) {
        const Point a = c[i], b = c[(i + 1) % c.size()];
        const glm::vec3 fa = place(a, g.penX, 0), fb = place(b, g.penX, 0);
        const glm::vec3 ba = place(a, g.penX, -layout.depth), bb = place(b, g.penX, -layout.depth);
        const glm::vec3 mid = 0.5f * (fa + fb);
        // The filled side lies where the glyph's triangles are; probe just beside the edge.
        const Point direction = b - a;
        // Points to the right of the edge's direction. cleaned has removed repeated points, so the
        // edge has a length to normalise by.
        const Point normal2d = glm::normalize(Point(direction.y, -direction.x));
        const Point probe = 0.5 * (a + b) - normal2d * 2.0;
        int inside = 0;
        for (const Contour& other : g.contours) inside += containsPoint(other, probe) ? 1 : 0;
        // The probe sits two font units to the left of the edge. Being inside an odd number of
        // contours means ink, the same even-odd rule that triangulate uses.
        const bool filledLeft = inside % 2 == 1;
        // The difference of two placed points cancels the position and offset but keeps the turn,
        // leaving a direction out of the ink in the final orientation.
        const glm::vec3 away = place(0.5 * (a + b) + normal2d * (filledLeft ? 1.0 : -1.0), g.penX, 0) - mid;
        const double length = glm::length(direction) * scale;
        // Wall texture coordinates run along the contour in layout units, carrying on from one
        // edge to the next, with the depth as the other axis.
        const float u0 = static_cast<float>(along), u1 = static_cast<float>(along + length);
        along += length;
        out.flatQuad(fa, fb, bb, ba, {u0, 0}, {u1, 0}, {u1, layout.depth}, {u0, layout.depth}, away);
      }
    }
  }
  return ok;
}

}  // namespace content
