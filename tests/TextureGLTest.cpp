// Textures: the cache and its filter-named key, a unit of its own per texture, the readable
// fallback for a broken image, and unit handout past the driver's limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "RenderFixtures.h"
#include "render/MeshSceneObject.h"
#include "render/RenderSettings.h"
#include "render/Texture.h"
#include "support/GLContext.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace renderfixtures {
bool writePng(const std::string& path, int width, int height, const std::vector<Rgb>& pixels) {
  return stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3) != 0;
}
}  // namespace renderfixtures

using renderfixtures::Rgb;
using renderfixtures::TempDir;

namespace {

// Restores the filters after a test that changes them.
class TextureGLTest : public GLTest {
 protected:
  void TearDown() override {
    RenderSettings::textureFilter = GL_LINEAR;
    RenderSettings::mipmapFilter = GL_LINEAR_MIPMAP_LINEAR;
    GLTest::TearDown();
  }
  std::string image(const std::string& name, int width = 4, int height = 4, Rgb top = {255, 0, 0},
                    Rgb bottom = {0, 0, 255}) {
    const std::string path = dir_.file(name);
    EXPECT_TRUE(
        renderfixtures::writePng(path, width, height, renderfixtures::twoBands(width, height, top, bottom)));
    return path;
  }
  TempDir dir_;
};

std::vector<Rgb> readBack(const Texture& texture, int width, int height) {
  std::vector<Rgb> pixels(static_cast<size_t>(width * height));
  glActiveTexture(GL_TEXTURE0 + texture.unit);
  glBindTexture(GL_TEXTURE_2D, texture.id);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return pixels;
}

GLint parameter(const Texture& texture, GLenum name) {
  GLint value = 0;
  glActiveTexture(GL_TEXTURE0 + texture.unit);
  glBindTexture(GL_TEXTURE_2D, texture.id);
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  return value;
}

// Width and height of one level of the texture; 0 x 0 for a level it does not have.
std::pair<GLint, GLint> levelSize(const Texture& texture, GLint level) {
  GLint width = -1, height = -1;
  glActiveTexture(GL_TEXTURE0 + texture.unit);
  glBindTexture(GL_TEXTURE_2D, texture.id);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
  return {width, height};
}

TEST(TextureFilterNames, NameEveryFilterValue) {
  const struct {
    GLint value;
    const char* textureName;
    const char* mipmapName;
  } cases[] = {
      {GL_NEAREST, "NEAREST", "NEAREST"},
      {GL_LINEAR, "LINEAR", "LINEAR"},
      {GL_NEAREST_MIPMAP_NEAREST, "LINEAR", "NEAR_MIPMAP_NEAR"},
      {GL_NEAREST_MIPMAP_LINEAR, "LINEAR", "NEAR_MIPMAP_LIN"},
      {GL_LINEAR_MIPMAP_NEAREST, "LINEAR", "LIN_MIPMAP_NEAR"},
      {GL_LINEAR_MIPMAP_LINEAR, "LINEAR", "LIN_MIPMAP_LIN"},
      {GL_REPEAT, "LINEAR", ""},
  };
  for (const auto& c : cases) {
    RenderSettings::textureFilter = c.value;
    RenderSettings::mipmapFilter = c.value;
    EXPECT_EQ(textureFilterName(), c.textureName) << c.value;
    EXPECT_EQ(mipmapFilterName(), c.mipmapName) << c.value;
  }
  RenderSettings::textureFilter = GL_LINEAR;
  RenderSettings::mipmapFilter = GL_LINEAR_MIPMAP_LINEAR;
}

TEST_F(TextureGLTest, ImageIsUploadedTopRowFirstWithItsFilters) {
  RenderSettings::textureFilter = GL_NEAREST;
  RenderSettings::mipmapFilter = GL_NEAREST_MIPMAP_LINEAR;
  // 6 pixels of RGB make 18-byte rows, which the default unpack alignment would skew.
  const std::string path = image("bands.png", 6, 4);
  Texture texture(path);
  const std::vector<Rgb> pixels = readBack(texture, 6, 4);
  EXPECT_EQ(pixels.front(), (Rgb{255, 0, 0}));
  EXPECT_EQ(pixels[6 * 3 + 5], (Rgb{0, 0, 255}));
  EXPECT_EQ(pixels.back(), (Rgb{0, 0, 255}));
  EXPECT_EQ(parameter(texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(parameter(texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_LINEAR);
  EXPECT_EQ(parameter(texture, GL_TEXTURE_WRAP_S), GL_REPEAT);
  EXPECT_EQ(parameter(texture, GL_TEXTURE_WRAP_T), GL_REPEAT);
  GLint unpack = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
  EXPECT_EQ(unpack, 4);
}

// A picture shown smaller first: until its full size is uploaded it is a texture of its smaller
// copies alone, afterwards a new texture of the whole picture; the upload keeps the unpack alignment.
TEST_F(TextureGLTest, SmallerFirstSamplesTheHalfSizeCopyUntilTheFullSizeIsUploaded) {
  const std::string path = image("bands.png", 6, 4);
  Texture texture(path, true);
  EXPECT_FALSE(texture.hasFullSize());
  // The half size is the first texture's largest level: no room is made for the full size.
  const GLuint smaller = texture.id;
  EXPECT_EQ(levelSize(texture, 0), (std::pair<GLint, GLint>{3, 2}));
  EXPECT_EQ(levelSize(texture, 1), (std::pair<GLint, GLint>{1, 1}));
  EXPECT_EQ(readBack(texture, 3, 2).front(), (Rgb{255, 0, 0}));

  // The whole picture keeps the filters the texture was made with (its cache key names them).
  RenderSettings::mipmapFilter = GL_NEAREST;
  texture.uploadFullSize();
  EXPECT_TRUE(texture.hasFullSize());
  EXPECT_NE(static_cast<GLuint>(texture.id), smaller);
  EXPECT_EQ(glIsTexture(smaller), GL_FALSE);
  EXPECT_EQ(levelSize(texture, 0), (std::pair<GLint, GLint>{6, 4}));
  EXPECT_EQ(levelSize(texture, 1), (std::pair<GLint, GLint>{3, 2}));
  EXPECT_EQ(parameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  const std::vector<Rgb> pixels = readBack(texture, 6, 4);
  EXPECT_EQ(pixels.front(), (Rgb{255, 0, 0}));
  EXPECT_EQ(pixels.back(), (Rgb{0, 0, 255}));
  GLint unpack = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
  EXPECT_EQ(unpack, 4);
  texture.uploadFullSize();  // nothing held back any more
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // A 1 x 1 picture has no smaller copy: it is whole at once.
  Texture single(image("dot.png", 1, 1), true);
  EXPECT_TRUE(single.hasFullSize());
  EXPECT_EQ(levelSize(single, 0), (std::pair<GLint, GLint>{1, 1}));
}

TEST_F(TextureGLTest, UnreadableOrTooLargeImageSaysSoAndShowsAChecker) {
  const int tooWide = largestTextureSide() * 2;
  const struct {
    std::string path;
    std::string said;  // besides the path
  } cases[] = {
      {dir_.write("broken.png", "not an image"), ""},
      // Decodes, but the driver would refuse it and leave the texture black.
      {image("wide.png", tooWide, 16), std::to_string(tooWide) + " x 16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    testing::internal::CaptureStdout();
    Texture texture(c.path);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find(c.path), std::string::npos) << output;
    EXPECT_NE(output.find(c.said), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;

    const std::vector<Rgb> pixels = readBack(texture, 8, 8);
    EXPECT_EQ(pixels[0], (Rgb{255, 0, 255}));
    EXPECT_EQ(pixels[2], (Rgb{40, 40, 40}));
    EXPECT_EQ(pixels[2 * 8 + 2], (Rgb{255, 0, 255}));
  }
}

TEST_F(TextureGLTest, CacheKeyCarriesTheFilterNames) {
  const std::string path = image("cached.png");
  const int unitBefore = nextTextureUnit;
  Texture* linear = getTexture(path);
  EXPECT_EQ(getTexture(path), linear);
  EXPECT_EQ(linear->unit, unitBefore);
  EXPECT_EQ(textureCache.at(path + "-LINEAR-LIN_MIPMAP_LIN"), linear);

  // A filter change gives a new texture on the next unit; the old one stays under its key.
  RenderSettings::mipmapFilter = GL_NEAREST;
  Texture* nearest = getTexture(path);
  EXPECT_NE(nearest, linear);
  EXPECT_EQ(nearest->unit, unitBefore + 1);
  EXPECT_EQ(textureCache.at(path + "-LINEAR-NEAREST"), nearest);
  EXPECT_EQ(parameter(*nearest, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  EXPECT_EQ(parameter(*linear, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);

  // Switching back finds the first texture again.
  RenderSettings::mipmapFilter = GL_LINEAR_MIPMAP_LINEAR;
  EXPECT_EQ(getTexture(path), linear);
  EXPECT_EQ(nextTextureUnit, unitBefore + 2);
}

// Every F4/F5 press makes new textures; the units they get must stay within the driver's limit
// and off the units where render targets keep their textures bound.
TEST_F(TextureGLTest, UnitsPastTheDriverLimitAreSharedButNeverTheRenderTargets) {
  const int savedNext = nextTextureUnit;
  const std::set<int> savedReserved = reservedTextureUnits();
  const int limit = textureUnitLimit();
  ASSERT_GE(limit, 48);

  const int depthUnit = reserveTextureUnit();
  const int shadowUnit = reserveTextureUnit();

  const GLint mipmapFilters[] = {GL_NEAREST,
                                 GL_LINEAR,
                                 GL_NEAREST_MIPMAP_NEAREST,
                                 GL_NEAREST_MIPMAP_LINEAR,
                                 GL_LINEAR_MIPMAP_NEAREST,
                                 GL_LINEAR_MIPMAP_LINEAR};
  struct Made {
    Texture* texture;
    bool pastLimit;  // the counter had reached the limit when it was made
  };
  std::vector<Made> made;
  std::vector<std::string> paths;
  for (int press = 0; made.size() < static_cast<size_t>(2 * limit + 10); ++press) {
    // Twelve presses step through both filters; each round asks for a new image, as the road
    // ahead of a long race does.
    if (press % 12 == 0) paths.push_back(image("round" + std::to_string(press / 12) + ".png"));
    RenderSettings::mipmapFilter = mipmapFilters[press % 6];
    RenderSettings::textureFilter = (press / 6) % 2 == 0 ? GL_LINEAR : GL_NEAREST;
    const size_t cached = textureCache.size();
    const bool pastLimit = nextTextureUnit >= limit;
    Texture* texture = getTexture(paths.back());
    if (textureCache.size() != cached) made.push_back({texture, pastLimit});
  }

  int expectedOwnUnit = savedNext;
  for (const Made& m : made) {
    EXPECT_GE(m.texture->unit, 0);
    EXPECT_LT(m.texture->unit, limit);
    EXPECT_NE(m.texture->unit, depthUnit);
    EXPECT_NE(m.texture->unit, shadowUnit);
    if (m.pastLimit) {
      EXPECT_EQ(reservedTextureUnits().count(m.texture->unit), 0u) << "a render target's unit";
    } else {
      // While units are left, each texture takes the next one of its own.
      while (expectedOwnUnit == depthUnit || expectedOwnUnit == shadowUnit) ++expectedOwnUnit;
      EXPECT_EQ(m.texture->unit, expectedOwnUnit++);
    }
  }
  EXPECT_TRUE(made.back().pastLimit);
  EXPECT_EQ(testsupport::drainGLErrors(), "");

  // Binding each on its unit, as the draws do, raises no error either.
  for (const Made& m : made) {
    glActiveTexture(GL_TEXTURE0 + m.texture->unit);
    glBindTexture(GL_TEXTURE_2D, m.texture->id);
  }
  glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(testsupport::drainGLErrors(), "");

  for (auto it = textureCache.begin(); it != textureCache.end();) {
    bool ours = false;
    for (const Made& m : made) ours = ours || m.texture == it->second;
    if (ours) {
      delete it->second;
      it = textureCache.erase(it);
    } else {
      ++it;
    }
  }
  nextTextureUnit = savedNext;
  setReservedTextureUnits(savedReserved);
}

}  // namespace
