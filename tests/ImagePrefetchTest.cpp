// Images decoded ahead on the worker are the same images a direct decode gives, in whatever
// order they are asked for, queued or not, present or missing.
#include <SOIL/SOIL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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
  for (const char* path : {"Textures/white.jpg", "Textures/smog1.png", "Textures/portal.png", "Textures/affe_tex.png"})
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

}  // namespace
