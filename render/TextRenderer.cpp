#include "render/TextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <iostream>
#include <utility>

#include "base/FatalError.h"
#include "render/Shader.h"

static Shader* textShader = nullptr;

Shader* fontShader() { return textShader; }

namespace {

// Every code asked for so far (see glyphs()).
std::map<char, Character> glyphTable;
// The quad's vertex array and its 96-byte buffer (six vertices of x, y, u, v); 0 while released.
GlVertexArray textQuadVertexArray;
GlBuffer textQuadBuffer;
// One texel of full coverage, for filled rectangles; 0 while released.
GlTexture fullTexel;

const char* const kFontFile = "Font/arial.ttf";
constexpr int kGlyphPixels = 48;
constexpr int kGlyphCodes = 128;
constexpr GLsizeiptr kQuadBytes = 6 * 4 * sizeof(GLfloat);
// Width of the outline round each glyph, in texels of its 48-pixel bitmap.
constexpr int kOutlineTexels = 2;

// Dark text gets a light rim, light text a dark one.
glm::vec3 outlineFor(glm::vec3 colour) {
  const float luminance = 0.2126f * colour.r + 0.7152f * colour.g + 0.0722f * colour.b;
  return luminance < 0.5f ? glm::vec3(1.0f) : glm::vec3(0.0f);
}

// Rasterises every code of 0..127 that the table does not hold yet. Codes already present keep
// their first glyph and cost neither a FreeType load nor a texture.
void rasteriseMissingGlyphs() {
  bool anyMissing = false;
  for (int code = 0; code < kGlyphCodes && !anyMissing; ++code)
    anyMissing = glyphTable.count(static_cast<char>(code)) == 0;
  if (!anyMissing) return;

  FT_Library library;
  if (FT_Init_FreeType(&library)) {
    std::cout << "ERROR::FREETYPE: Could not init FreeType Library" << std::endl;
    return;
  }
  FT_Face face;
  if (const FT_Error error = FT_New_Face(library, kFontFile, 0, &face)) {
    std::cout << "ERROR::FREETYPE: Failed to load font" << std::endl;
    FT_Done_FreeType(library);
    // A missing font leaves the text out (start-up's check of the data folder names it). A font
    // that is there but cannot be read is a broken installation, as fatal as a broken model:
    // without it there is no score, no overlay and a black score screen.
    if (error == FT_Err_Cannot_Open_Resource) return;
    const char* reason = FT_Error_String(error);
    fatalError(std::string("ERROR: Could not load font '") + kFontFile + "' (" +
               (reason != nullptr ? reason : "FreeType error " + std::to_string(error)) + ").");
  }
  FT_Set_Pixel_Sizes(face, 0, kGlyphPixels);

  // Glyph rows are tightly packed bytes; with the default alignment of 4 every bitmap whose width
  // is not a multiple of 4 would come out skewed.
  GLint previousAlignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int code = 0; code < kGlyphCodes; ++code) {
    const char key = static_cast<char>(code);
    if (glyphTable.count(key) != 0) continue;
    if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER)) {
      std::cout << "ERROR::FREETYTPE: Failed to load Glyph" << std::endl;
      continue;
    }
    const FT_GlyphSlot glyph = face->glyph;
    Character character;
    character.textureId = GlTexture::create();
    glBindTexture(GL_TEXTURE_2D, character.textureId);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, static_cast<GLsizei>(glyph->bitmap.width),
                 static_cast<GLsizei>(glyph->bitmap.rows), 0, GL_RED, GL_UNSIGNED_BYTE, glyph->bitmap.buffer);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    character.size = glm::ivec2(static_cast<int>(glyph->bitmap.width), static_cast<int>(glyph->bitmap.rows));
    character.bearing = glm::ivec2(glyph->bitmap_left, glyph->bitmap_top);
    character.advance = static_cast<unsigned int>(glyph->advance.x);
    glyphTable.emplace(key, std::move(character));
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
  glBindTexture(GL_TEXTURE_2D, 0);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace

const std::map<char, Character>& glyphs() { return glyphTable; }

void initTextRenderer(int width, int height) {
  releaseTextRenderer();

  textShader = new Shader("Shader/FontShader.vert", "Shader/FontShader.frag");
  setTextProjection(width, height);
  glUniform1i(glGetUniformLocation(textShader->program, "outlineTexels"), kOutlineTexels);
  glUniform1f(glGetUniformLocation(textShader->program, "opacity"), 1.0f);

  rasteriseMissingGlyphs();

  textQuadVertexArray = GlVertexArray::create();
  textQuadBuffer = GlBuffer::create();
  glBindVertexArray(textQuadVertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, textQuadBuffer);
  glBufferData(GL_ARRAY_BUFFER, kQuadBytes, nullptr, GL_DYNAMIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);

  fullTexel = GlTexture::create();
  const unsigned char full = 255;
  glBindTexture(GL_TEXTURE_2D, fullTexel);
  GLint previousAlignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &full);
  glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void setTextProjection(int width, int height) {
  if (textShader == nullptr) return;
  const glm::mat4 projection = glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height));
  glUseProgram(textShader->program);
  glUniformMatrix4fv(glGetUniformLocation(textShader->program, "projection"), 1, GL_FALSE,
                     glm::value_ptr(projection));
}

TextBox textBox(const std::string& text, float x, float y, float scale) {
  TextBox box{x, y, x, y};
  bool any = false;
  const float rim = static_cast<float>(kOutlineTexels) * scale;
  for (const char c : text) {
    const auto found = glyphTable.find(c);
    if (found == glyphTable.end()) continue;
    const Character& ch = found->second;
    if (ch.size.x > 0 && ch.size.y > 0) {
      const float left = x + static_cast<float>(ch.bearing.x) * scale - rim;
      const float bottom = y - static_cast<float>(ch.size.y - ch.bearing.y) * scale - rim;
      const float right = left + static_cast<float>(ch.size.x) * scale + 2.0f * rim;
      const float top = bottom + static_cast<float>(ch.size.y) * scale + 2.0f * rim;
      if (!any) box = {left, bottom, right, top};
      box = {std::min(box.left, left), std::min(box.bottom, bottom), std::max(box.right, right),
             std::max(box.top, top)};
      any = true;
    }
    x += static_cast<float>(ch.advance >> 6) * scale;
  }
  return box;
}

float textWidth(const std::string& text, float scale) {
  float width = 0.0f;
  for (const char c : text) {
    const auto glyph = glyphTable.find(c);
    if (glyph != glyphTable.end()) width += static_cast<float>(glyph->second.advance >> 6) * scale;
  }
  return width;
}

void renderText(const std::string& text, float x, float y, float scale, glm::vec3 colour, float opacity) {
  if (!text.empty() && textShader != nullptr) {
    glUseProgram(textShader->program);
    glUniform1f(glGetUniformLocation(textShader->program, "opacity"), opacity);
    glUniform3f(glGetUniformLocation(textShader->program, "textColor"), colour.x, colour.y, colour.z);
    const glm::vec3 outline = outlineFor(colour);
    glUniform3f(glGetUniformLocation(textShader->program, "outlineColor"), outline.x, outline.y, outline.z);
    // The quad reaches past the bitmap by the outline's width on every side.
    const float pad = static_cast<float>(kOutlineTexels);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(textQuadVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, textQuadBuffer);
    for (const char c : text) {
      // A code without a glyph gets an empty entry: it draws nothing and does not advance.
      const Character& ch = glyphTable[c];
      if (ch.size.x > 0 && ch.size.y > 0) {
        const float xpos = x + (static_cast<float>(ch.bearing.x) - pad) * scale;
        const float ypos = y - (static_cast<float>(ch.size.y - ch.bearing.y) + pad) * scale;
        const float w = (static_cast<float>(ch.size.x) + 2.0f * pad) * scale;
        const float h = (static_cast<float>(ch.size.y) + 2.0f * pad) * scale;
        const float u0 = -pad, u1 = static_cast<float>(ch.size.x) + pad;
        const float v0 = -pad, v1 = static_cast<float>(ch.size.y) + pad;
        const GLfloat vertices[6][4] = {
            {xpos, ypos + h, u0, v0}, {xpos, ypos, u0, v1},     {xpos + w, ypos, u1, v1},
            {xpos, ypos + h, u0, v0}, {xpos + w, ypos, u1, v1}, {xpos + w, ypos + h, u1, v0},
        };
        glBindTexture(GL_TEXTURE_2D, ch.textureId);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertices), vertices);
        glDrawArrays(GL_TRIANGLES, 0, 6);
      }
      // Whole pixels only: the fraction of the advance is dropped before scaling.
      x += static_cast<float>(ch.advance >> 6) * scale;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void renderRect(float left, float bottom, float right, float top, glm::vec3 colour, float opacity) {
  if (textShader == nullptr || right <= left || top <= bottom || opacity <= 0.0f) return;
  glUseProgram(textShader->program);
  glUniform1f(glGetUniformLocation(textShader->program, "opacity"), opacity);
  glUniform3f(glGetUniformLocation(textShader->program, "textColor"), colour.x, colour.y, colour.z);
  glUniform3f(glGetUniformLocation(textShader->program, "outlineColor"), colour.x, colour.y, colour.z);
  // Texel (0, 0) everywhere inside the quad.
  const GLfloat vertices[6][4] = {
      {left, top, 0.0f, 0.0f}, {left, bottom, 0.0f, 0.0f},  {right, bottom, 0.5f, 0.5f},
      {left, top, 0.0f, 0.0f}, {right, bottom, 0.5f, 0.5f}, {right, top, 0.5f, 0.5f},
  };
  // Over whatever was drawn, and leaving no depth behind: the bar's fill lies on its background
  // and the pause panel's text on the panel, all at the same depth.
  const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
  GLboolean depthWrites = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(textQuadVertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, textQuadBuffer);
  glBindTexture(GL_TEXTURE_2D, fullTexel);
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertices), vertices);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glDepthMask(depthWrites);
  if (depthTest) glEnable(GL_DEPTH_TEST);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void releaseTextRenderer() {
  delete textShader;
  textShader = nullptr;
  fullTexel.reset();
  textQuadBuffer.reset();
  textQuadVertexArray.reset();
}

void clearGlyphTable() {
  releaseTextRenderer();
  glyphTable.clear();
}
