// Images decoded ahead on the worker are the same images a direct decode gives, in whatever
// order they are asked for, queued or not, present or missing, with their smaller copies.
#include <SOIL/SOIL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/DataFolder.h"
#include "base/Crc32.h"
#include "render/ImagePrefetch.h"

namespace {

std::vector<unsigned char> decodedDirectly(const std::string& path) {
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = SOIL_load_image(path.c_str(), &width, &height, &channels, SOIL_LOAD_RGB);
  std::vector<unsigned char> copy;
  if (pixels != nullptr) copy.assign(pixels, pixels + static_cast<size_t>(width) * height * 3);
  SOIL_free_image_data(pixels);
  return copy;
}

TEST(ImagePrefetch, HandsOverTheSameImagesInAnyOrderAndReportsAMissingOne) {
  // Decoded before the worker runs: SOIL must not decode on two threads at once.
  std::map<std::string, std::vector<unsigned char>> expected;
  for (const char* path :
       {"Textures/white.jpg", "Textures/smog1.png", "Textures/portal.png", "Textures/affe_tex.png"})
    expected[path] = decodedDirectly(path);

  const std::vector<std::string> queued = {"Textures/white.jpg", "Textures/Missing/none.png",
                                           "Textures/smog1.png", "Textures/portal.png"};
  prefetchImages(queued);
  // Asked for backwards, so some are taken while still waiting their turn; one never queued.
  for (const std::string& path : {std::string("Textures/portal.png"), std::string("Textures/affe_tex.png"),
                                  std::string("Textures/smog1.png"), std::string("Textures/white.jpg")}) {
    const DecodedImage image = loadImageRGB(path);
    ASSERT_FALSE(image.pixels.empty()) << path << ": " << image.error;
    EXPECT_EQ(image.pixels, expected[path]) << path;
    EXPECT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height * 3) << path;
    ASSERT_FALSE(image.smaller.empty()) << path;
    EXPECT_EQ(image.smaller.back().width * image.smaller.back().height, 1) << path;
  }
  const DecodedImage missing = loadImageRGB("Textures/Missing/none.png");
  EXPECT_TRUE(missing.pixels.empty());
  EXPECT_FALSE(missing.error.empty());

  // Taking an image twice decodes it again; stopping and queueing anew starts a new worker.
  EXPECT_EQ(loadImageRGB("Textures/white.jpg").pixels, expected["Textures/white.jpg"]);
  stopImagePrefetch();
  prefetchImages({"Textures/smog1.png"});
  EXPECT_EQ(loadImageRGB("Textures/smog1.png").pixels, expected["Textures/smog1.png"]);
  stopImagePrefetch();
}

// The smaller copies halve each side (rounding down, never below 1) down to 1 x 1; a texel is
// the rounded mean of the two-by-two block beneath it, an odd last row or column is left out and
// a side of 1 takes its one row or column twice.
TEST(ImagePrefetch, SmallerCopiesAverageTheBlocksBeneathDownToOneTexel) {
  DecodedImage image;
  image.width = 3;
  image.height = 2;
  // One channel of interest per texel (red); green and blue hold 0 and 255.
  for (const unsigned char red : {10, 20, 200, 31, 40, 200})
    image.pixels.insert(image.pixels.end(), {red, 0, 255});
  const std::vector<MipLevel> chain = mipChain(image);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0].width, 1);
  EXPECT_EQ(chain[0].height, 1);
  EXPECT_EQ(chain[0].pixels, (std::vector<unsigned char>{25, 0, 255})) << "(10 + 20 + 31 + 40) / 4 rounded";

  struct Sizes {
    int width, height;
    std::vector<std::pair<int, int>> levels;
  };
  for (const Sizes& c :
       {Sizes{8, 2, {{4, 1}, {2, 1}, {1, 1}}}, Sizes{5, 3, {{2, 1}, {1, 1}}}, Sizes{1, 1, {}}}) {
    DecodedImage sized;
    sized.width = c.width;
    sized.height = c.height;
    sized.pixels.assign(static_cast<size_t>(c.width * c.height * 3), 77);
    std::vector<std::pair<int, int>> levels;
    for (const MipLevel& level : mipChain(sized)) {
      levels.emplace_back(level.width, level.height);
      EXPECT_EQ(level.pixels,
                std::vector<unsigned char>(static_cast<size_t>(level.width * level.height * 3), 77));
    }
    EXPECT_EQ(levels, c.levels) << c.width << " x " << c.height;
  }
  EXPECT_TRUE(mipChain(DecodedImage{}).empty()) << "an image that could not be read has no copies";
}

std::string fuzzInput(const std::string& name) {
  std::ifstream file(std::string(VORTRACK_SOURCE_DIR) + "/fuzz/corpus/image/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  EXPECT_FALSE(bytes.str().empty()) << name;
  return bytes.str();
}

// Inputs the fuzzing found: SOIL's TGA decoder allocates a size that overflowed, its JPEG
// decoder reads a scan with Huffman tables the file never defined (a crash that depends on what
// the memory held before) and loops for ever on a segment cut short at the end of the file, and
// its PNG decoder reads past a chunk whose length was damaged. None
// reaches SOIL; nor does any other kind of image, or a size larger than a texture can be.
TEST(ImageDecode, FilesSoilCannotReadSafelyAreRefusedUnread) {
  const std::string png = fuzzInput("four-by-three.png");
  // The header's width made huge, and its checksum made to match.
  std::string huge = png;
  huge[16] = 0x7f;
  const uint32_t crc = crc32(reinterpret_cast<const unsigned char*>(huge.data()) + 12, 17);
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  // A few hundred bytes declaring 4000 x 4000, which SOIL took seconds to fill with noise.
  std::string bomb = fuzzInput("five-by-five.jpg");
  const size_t frame = bomb.find("\xff\xc0");
  ASSERT_NE(frame, std::string::npos);
  bomb.replace(frame + 5, 4, std::string("\x0f\xa0\x0f\xa0", 4));
  const struct {
    std::string name, bytes, error;
  } cases[] = {
      {"TGA whose size overflows", fuzzInput("tga-header-overflowing-its-size"), "not a PNG or JPEG image"},
      {"BMP", fuzzInput("tiny.bmp"), "not a PNG or JPEG image"},
      {"JPEG scan before its tables", fuzzInput("jpeg-scan-before-its-huffman-tables-1"),
       "a JPEG scan without its Huffman tables"},
      {"JPEG cut before its scan", fuzzInput("five-by-five.jpg").substr(0, 200),
       "a JPEG file without a scan"},
      {"JPEG ending in a segment cut short", fuzzInput("jpeg-ending-in-a-segment-cut-short"),
       "a JPEG file cut short or damaged"},
      {"PNG chunk whose length was damaged", fuzzInput("png-chunk-with-a-damaged-length"),
       "does not match its checksum"},
      {"PNG cut short", png.substr(0, png.size() - 12), "a PNG file cut short"},
      {"PNG declaring a huge width", huge, "is too large an image"},
      {"JPEG declaring more pixels than its bytes hold", bomb, "pixels cannot be in a file of"},
      {"nothing", "", "not a PNG or JPEG image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedImage image = decodeImage(c.bytes);
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(image.width, 0);
    EXPECT_NE(image.error.find(c.error), std::string::npos) << image.error;
  }
  for (const char* name : {"four-by-three.png", "five-by-five.jpg", "one-pixel.png"}) {
    const DecodedImage image = decodeImage(fuzzInput(name));
    EXPECT_FALSE(image.pixels.empty()) << name << ": " << image.error;
  }
  // Every image of the game's own passes the checks (the tests run in the run-time tree).
  const std::vector<std::string> images = listedDataFiles("Textures/");
  EXPECT_FALSE(images.empty());
  for (const std::string& path : images) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    EXPECT_FALSE(decodeImage(bytes.str()).pixels.empty()) << path;
  }
}

}  // namespace
