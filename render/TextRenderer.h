#pragma once
// Single lines of text in pixels over the 3D scene: the race overlay and the score
// screen. Each code of the ASCII range is rasterised once with FreeType from "Font/arial.ttf" at
// 48 pixels into its own single-channel texture; a line is drawn glyph by glyph as textured quads
// through one small dynamic vertex buffer and "Shader/FontShader.vert" / "Shader/FontShader.frag".
//
// What callers rely on: a missing font or glyph prints one of three "ERROR::FREETYPE..." lines
// and is otherwise harmless (nothing is drawn for it); the glyphs rasterised by the first
// initialisation are the ones drawn for the rest of the run; initialising again (once per race)
// replaces the shader and the quad objects and frees the old ones, so nothing grows from race to
// race. Drawing uses the depth test and blending as the caller left them. Main thread only, with
// the game's GL context current.
#include <GL/glew.h>

#include <glm/glm.hpp>
#include <map>
#include <string>

#include "render/GlObject.h"

struct Shader;

// One rasterised glyph.
struct Character {
  GlTexture textureId;       // coverage bitmap in the red channel, owned; 0 for a code without a glyph
  glm::ivec2 size{0, 0};     // bitmap width and rows, in pixels
  glm::ivec2 bearing{0, 0};  // bitmap left and bitmap top, in pixels
  unsigned int advance = 0;  // horizontal advance in 1/64 pixel
};

// Every code that has been asked for, keyed by the (signed) char. Filled for 0..127 by the first
// initTextRenderer that finds the font; renderText adds an empty entry for any other code it meets.
const std::map<char, Character>& glyphs();
// The program of the text quads; null before the first initTextRenderer and after
// releaseTextRenderer. Written only by initTextRenderer and releaseTextRenderer; read by the
// screens that draw text, to take the renderer up again when a race released it.
Shader* fontShader();

// Builds the font shader with a projection of `width` x `height` window pixels (origin at the
// bottom left), rasterises the codes 0..127 that the glyph table does not hold yet and creates
// the quad objects. Releases the shader and quad objects of an earlier call first.
void initTextRenderer(int width, int height);

// The projection of later text: `width` x `height` pixels, origin at the bottom left. Harmless
// while nothing is initialised.
void setTextProjection(int width, int height);

// The rectangle renderText colours for a line (every glyph's bitmap with its outline), in pixels
// from the bottom-left corner; a line without a visible glyph is the point (x, y).
struct TextBox {
  float left, bottom, right, top;
};
TextBox textBox(const std::string& text, float x, float y, float scale);
// Pixels from the start of `text` to the end of its last glyph's advance.
float textWidth(const std::string& text, float scale);

// Draws the bytes of `text` from the baseline start (x, y), in pixels from the bottom-left corner,
// with glyphs scaled by `scale` (1 = 48 pixels high) in `colour`, each glyph outlined thinly in
// white (dark colours) or black (light ones). Leaves the font shader current
// and no vertex array or texture bound.
void renderText(const std::string& text, float x, float y, float scale, glm::vec3 colour,
                float opacity = 1.0f);

// Fills the rectangle from (left, bottom) to (right, top), in pixels from the bottom-left corner,
// with `colour` at `opacity` (0 to 1) over what is drawn, through the text program: the race's
// bars, the hit flash, the pause panel and the score screen's dimming. Blending as for text; the
// depth test is off for it and it writes no depth, so later text draws over it.
void renderRect(float left, float bottom, float right, float top, glm::vec3 colour, float opacity);

// Frees the font shader and the quad objects; the glyph table stays for the next race. The race
// calls it when it ends; harmless when nothing is initialised.
void releaseTextRenderer();

// Frees every glyph texture and empties the glyph table (and releases the rest as above). Called
// once at shutdown; a later initTextRenderer rasterises the font again.
void clearGlyphTable();
