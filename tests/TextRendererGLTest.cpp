// Text drawn for real into an off-screen target and read back: where each glyph lands and how big
// it is, compared with the font rasterised here directly with FreeType; the missing-font path;
// and the GL objects a race's repeated initialisation leaves behind.
#include <ft2build.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <cmath>
#include <string>
#include <vector>

#include "RenderFixtures.h"
#include "render/Shader.h"
#include "render/TextRenderer.h"
#include "support/GLContext.h"

using renderfixtures::OffscreenTarget;
using renderfixtures::Rgb;
using renderfixtures::TempDir;

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 128;

// One glyph of the game font at 48 pixels, straight from FreeType.
struct FontGlyph {
  int width = 0, rows = 0, left = 0, top = 0;
  unsigned advance = 0;                 // 1/64 pixel
  std::vector<unsigned char> coverage;  // rows from the top
};

FontGlyph loadGlyph(char c) {
  FontGlyph g;
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library)) return g;
  if (FT_New_Face(library, "Font/arial.ttf", 0, &face) == 0) {
    FT_Set_Pixel_Sizes(face, 0, 48);
    if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER) == 0) {
      const FT_Bitmap& b = face->glyph->bitmap;
      g.width = static_cast<int>(b.width);
      g.rows = static_cast<int>(b.rows);
      g.left = face->glyph->bitmap_left;
      g.top = face->glyph->bitmap_top;
      g.advance = static_cast<unsigned>(face->glyph->advance.x);
      for (int row = 0; row < g.rows; ++row)
        for (int col = 0; col < g.width; ++col) g.coverage.push_back(b.buffer[row * b.pitch + col]);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return g;
}

// Lit pixels' bounding box in window pixels from the bottom-left corner, inclusive.
struct Box {
  int left = kWidth, bottom = kHeight, right = -1, top = -1;
  bool empty() const { return right < 0; }
};

Box litBox(const std::vector<Rgb>& pixels) {
  Box box;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Rgb& p = pixels[static_cast<size_t>(y * kWidth + x)];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      const int up = kHeight - 1 - y;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.bottom = std::min(box.bottom, up);
      box.top = std::max(box.top, up);
    }
  return box;
}

// A window-sized target with the overlay's blending, and the text renderer set up for it. Every
// test starts from an empty glyph table, so the glyphs are rasterised and uploaded in it.
class TextRendererGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    clearGlyphTable();
    target_ = std::make_unique<OffscreenTarget>(kWidth, kHeight);
    ASSERT_TRUE(target_->complete());
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  void TearDown() override {
    clearGlyphTable();
    glDisable(GL_BLEND);
    glUseProgram(0);
    target_.reset();
    GLTest::TearDown();
  }
  std::vector<Rgb> draw(const std::vector<std::pair<std::string, float>>& pieces, float y, float scale,
                        glm::vec3 colour = {1, 1, 1}) {
    target_->clear(0, 0, 0);
    for (const auto& piece : pieces) renderText(piece.first, piece.second, y, scale, colour);
    return target_->pixels();
  }

  std::unique_ptr<OffscreenTarget> target_;
};

TEST_F(TextRendererGLTest, GlyphIsTheFontsBitmapPixelForPixel) {
  GLint alignmentBefore = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignmentBefore);
  initTextRenderer(kWidth, kHeight);
  GLint alignmentAfter = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignmentAfter);
  EXPECT_EQ(alignmentAfter, alignmentBefore);

  // A glyph whose rows are not a multiple of 4 bytes wide shows whether the upload is skewed.
  const FontGlyph g = loadGlyph('R');
  ASSERT_GT(g.width, 0);
  ASSERT_NE(g.width % 4, 0);
  const int x = 40, y = 50;
  const std::vector<Rgb> pixels = draw({{"R", float(x)}}, float(y), 1.0f);

  int mismatches = 0;
  for (int row = 0; row < g.rows; ++row)
    for (int col = 0; col < g.width; ++col) {
      const int up = y - (g.rows - g.top) + (g.rows - 1 - row);
      const Rgb& p = pixels[static_cast<size_t>((kHeight - 1 - up) * kWidth + x + g.left + col)];
      if (std::abs(int(p[0]) - int(g.coverage[static_cast<size_t>(row * g.width + col)])) > 2) ++mismatches;
    }
  EXPECT_EQ(mismatches, 0) << "of " << g.width * g.rows << " pixels";
  const Box box = litBox(pixels);
  EXPECT_GE(box.left, x + g.left);
  EXPECT_LE(box.right, x + g.left + g.width - 1);
  EXPECT_GE(box.bottom, y - (g.rows - g.top));
  EXPECT_LE(box.top, y + g.top - 1);
}

TEST_F(TextRendererGLTest, LineStandsOnItsBaselineAndScales) {
  initTextRenderer(kWidth, kHeight);
  const FontGlyph h = loadGlyph('H'), g = loadGlyph('g');
  ASSERT_GT(h.rows, 30);     // a capital is about three quarters of the 48-pixel size
  ASSERT_GT(g.rows, g.top);  // g has a descender
  for (const float scale : {1.0f, 0.7f, 0.5f}) {
    SCOPED_TRACE(scale);
    const float x = 20, y = 40;
    const Box box = litBox(draw({{"Hg", x}}, y, scale, {1, 0.5f, 0}));
    const float penAtG = x + float(h.advance >> 6) * scale;
    EXPECT_NEAR(box.left, x + h.left * scale, 1.5);
    EXPECT_NEAR(box.right + 1, penAtG + (g.left + g.width) * scale, 1.5);
    // The descender reaches (rows - top) * scale below the baseline; the capital stands on it.
    EXPECT_NEAR(box.bottom, y - (g.rows - g.top) * scale, 1.5);
    EXPECT_NEAR(box.top + 1, y + std::max(h.top, g.top) * scale, 1.5);
  }
  // The colour is the one asked for, at full coverage.
  const std::vector<Rgb> pixels = draw({{"H", 20.0f}}, 40, 1.0f, {1, 0.5f, 0});
  bool fullySeen = false;
  for (const Rgb& p : pixels) {
    EXPECT_EQ(p[2], 0);
    if (p[0] == 255) {
      fullySeen = true;
      EXPECT_NEAR(p[1], 128, 1);
    }
  }
  EXPECT_TRUE(fullySeen);
}

TEST_F(TextRendererGLTest, LinesThatDrawTheSameImage) {
  initTextRenderer(kWidth, kHeight);
  const float advanceA = float(loadGlyph('A').advance >> 6),
              advanceSpace = float(loadGlyph(' ').advance >> 6);
  ASSERT_GT(advanceSpace, 0);
  const struct {
    const char* what;
    std::vector<std::pair<std::string, float>> drawn, same;
  } cases[] = {
      {"empty string draws nothing", {{"", 10.0f}}, {}},
      {"bytes of 128 and more draw nothing and keep the pen",
       {{"A\xC8\xFF"
         "B",
         10.0f}},
       {{"AB", 10.0f}}},
      {"space moves the pen by its advance",
       {{"A B", 10.0f}},
       {{"A", 10.0f}, {"B", 10.0f + advanceA + advanceSpace}}},
  };
  for (const auto& c : cases) {
    const std::vector<Rgb> drawn = draw(c.drawn, 40, 1);
    EXPECT_FALSE(litBox(drawn).empty() && !c.same.empty()) << c.what;
    EXPECT_TRUE(drawn == draw(c.same, 40, 1)) << c.what;
  }

  // The empty string leaves the current program alone; any line ends with nothing bound.
  glUseProgram(0);
  renderText("", 0, 0, 1, {1, 1, 1});
  GLint program = -1, vertexArray = -1, texture = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);
  renderText("AB", 0, 0, 1, {1, 1, 1});
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  EXPECT_EQ(program, static_cast<GLint>(fontShader()->program));
  EXPECT_EQ(vertexArray, 0);
  EXPECT_EQ(texture, 0);
}

TEST_F(TextRendererGLTest, MissingFontSaysSoAndDrawsNothing) {
  // A working directory with the shaders but no Font/ folder.
  TempDir dir;
  ASSERT_EQ(symlink(VORTRACK_RUNTIME_DIR "/Shader", dir.file("Shader").c_str()), 0);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  testing::internal::CaptureStdout();
  initTextRenderer(kWidth, kHeight);
  const std::string output = testing::internal::GetCapturedStdout();
  const std::vector<Rgb> pixels = draw({{"Score: 12", 10.0f}}, 40, 1);
  ASSERT_EQ(chdir(VORTRACK_RUNTIME_DIR), 0);

  EXPECT_EQ(output, "ERROR::FREETYPE: Failed to load font\n");
  EXPECT_TRUE(litBox(pixels).empty());
  for (const auto& entry : glyphs()) EXPECT_EQ(entry.second.textureId.id(), 0u) << int(entry.first);
}

// Live objects of each kind among the first 2^16 names.
struct LiveObjects {
  int textures = 0, buffers = 0, vertexArrays = 0, programs = 0, shaders = 0;
  bool operator==(const LiveObjects& o) const {
    return textures == o.textures && buffers == o.buffers && vertexArrays == o.vertexArrays &&
           programs == o.programs && shaders == o.shaders;
  }
};

LiveObjects countLiveObjects() {
  LiveObjects n;
  for (GLuint name = 1; name < (1u << 16); ++name) {
    n.textures += glIsTexture(name);
    n.buffers += glIsBuffer(name);
    n.vertexArrays += glIsVertexArray(name);
    n.programs += glIsProgram(name);
    n.shaders += glIsShader(name);
  }
  return n;
}

std::ostream& operator<<(std::ostream& out, const LiveObjects& n) {
  return out << n.textures << " textures, " << n.buffers << " buffers, " << n.vertexArrays
             << " vertex arrays, " << n.programs << " programs, " << n.shaders << " shaders";
}

TEST_F(TextRendererGLTest, TwentyRacesLeaveNoMoreGLObjectsThanOne) {
  const LiveObjects before = countLiveObjects();
  initTextRenderer(kWidth, kHeight);
  renderText("Score: 1", 10, 40, 1, {1, 1, 1});
  const LiveObjects afterOne = countLiveObjects();
  std::map<char, GLuint> firstGlyphs;
  for (const auto& entry : glyphs()) firstGlyphs[entry.first] = entry.second.textureId;
  EXPECT_EQ(afterOne.buffers, before.buffers + 1);
  EXPECT_EQ(afterOne.vertexArrays, before.vertexArrays + 1);
  EXPECT_EQ(afterOne.programs, before.programs + 1);
  EXPECT_GE(afterOne.textures, before.textures + 90);  // the printable glyphs at least

  for (int race = 0; race < 20; ++race) {
    initTextRenderer(kWidth, kHeight);
    renderText("Score: 1", 10, 40, 1, {1, 1, 1});
  }
  EXPECT_EQ(countLiveObjects(), afterOne);
  ASSERT_EQ(glyphs().size(), firstGlyphs.size());
  for (const auto& entry : firstGlyphs)
    EXPECT_EQ(glyphs().at(entry.first).textureId.id(), entry.second) << int(entry.first);

  // The race's end releases its shader and quad objects; the glyphs stay for the next race.
  releaseTextRenderer();
  glUseProgram(0);
  const LiveObjects released = countLiveObjects();
  EXPECT_EQ(released.buffers, before.buffers);
  EXPECT_EQ(released.vertexArrays, before.vertexArrays);
  EXPECT_EQ(released.programs, before.programs);
  EXPECT_EQ(released.shaders, before.shaders);
  EXPECT_EQ(released.textures, afterOne.textures - 1) << "the glyphs stay, the rectangles' one texel goes";
  clearGlyphTable();
  EXPECT_EQ(countLiveObjects().textures, before.textures);
}

}  // namespace
