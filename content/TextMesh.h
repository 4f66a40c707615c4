#pragma once
// Solid 3D text: glyph outlines from a TrueType font, flattened, triangulated (holes bridged into
// their outer contour, then ear clipping) and extruded with side walls.
#include <string>

#include "ModelMesh.h"

namespace content {

struct TextLayout {
  std::u32string text;
  float capHeight;   // height of a capital letter, in model units
  float depth;       // extrusion depth; the front face looks along +z
  float embolden;    // extra stroke weight as a fraction of the em (0 for the plain font)
  glm::vec2 centre;  // where the middle of the line's baseline goes, in the layout plane
};

// Builds the text line into `out`. Layout-plane point (x, y) (x to the right, y up) becomes the
// model point placement(x, y) with z from -depth (back) to 0 (front), where `turned` rotates
// the plane by 180 degrees about z before `offset` is added. Returns false and sets `error`
// when the font cannot be read or a glyph cannot be triangulated.
bool buildText(const std::string& fontPath, const TextLayout& layout, bool turned, glm::vec3 offset,
               ModelMesh& out, std::string& error);

}  // namespace content
