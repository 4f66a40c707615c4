#include "render/TextRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <iostream>
#include <utility>

#include "render/Shader.h"

std::map<char, Character> glyphTable;
Shader* fontShader = nullptr;
GlVertexArray textQuadVertexArray;
GlBuffer textQuadBuffer;

namespace {

constexpr int kGlyphPixels = 48;
constexpr int kGlyphCodes = 128;
constexpr GLsizeiptr kQuadBytes = 6 * 4 * sizeof(GLfloat);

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
  if (FT_New_Face(library, "Font/arial.ttf", 0, &face)) {
    std::cout << "ERROR::FREETYPE: Failed to load font" << std::endl;
    FT_Done_FreeType(library);
    return;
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
                 static_cast<GLsizei>(glyph->bitmap.rows), 0, GL_RED, GL_UNSIGNED_BYTE,
                 glyph->bitmap.buffer);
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

void initTextRenderer(int width, int height) {
  releaseTextRenderer();

  fontShader = new Shader("Shader/FontShader.vert", "Shader/FontShader.frag");
  const glm::mat4 projection =
      glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height));
  glUseProgram(fontShader->program);
  glUniformMatrix4fv(glGetUniformLocation(fontShader->program, "projection"), 1, GL_FALSE,
                     glm::value_ptr(projection));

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
}

void renderText(const std::string& text, float x, float y, float scale, glm::vec3 colour) {
  if (!text.empty() && fontShader != nullptr) {
    glUseProgram(fontShader->program);
    glUniform3f(glGetUniformLocation(fontShader->program, "textColor"), colour.x, colour.y, colour.z);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(textQuadVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, textQuadBuffer);
    for (const char c : text) {
      // A code without a glyph gets an empty entry: it draws nothing and does not advance.
      const Character& ch = glyphTable[c];
      const float xpos = x + static_cast<float>(ch.bearing.x) * scale;
      const float ypos = y - static_cast<float>(ch.size.y - ch.bearing.y) * scale;
      const float w = static_cast<float>(ch.size.x) * scale;
      const float h = static_cast<float>(ch.size.y) * scale;
      const GLfloat vertices[6][4] = {
          {xpos, ypos + h, 0.0f, 0.0f}, {xpos, ypos, 0.0f, 1.0f},     {xpos + w, ypos, 1.0f, 1.0f},
          {xpos, ypos + h, 0.0f, 0.0f}, {xpos + w, ypos, 1.0f, 1.0f}, {xpos + w, ypos + h, 1.0f, 0.0f},
      };
      glBindTexture(GL_TEXTURE_2D, ch.textureId);
      glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertices), vertices);
      glDrawArrays(GL_TRIANGLES, 0, 6);
      // Whole pixels only: the fraction of the advance is dropped before scaling.
      x += static_cast<float>(ch.advance >> 6) * scale;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void releaseTextRenderer() {
  delete fontShader;
  fontShader = nullptr;
  textQuadBuffer.reset();
  textQuadVertexArray.reset();
}

void clearGlyphTable() {
  releaseTextRenderer();
  glyphTable.clear();
}
