// The game's image path on any bytes: the decode a texture takes its pixels from, the chain of
// smaller copies made beside it, and the size check against the driver's limit.
#include <cstddef>
#include <cstdint>

#include "Check.h"
#include "render/ImagePrefetch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodedImage image = decodeImage(bytesOf(data, size));
  if (image.pixels.empty()) {
    require(image.width == 0 && image.height == 0 && image.smaller.empty(),
            "an image without pixels has a size");
    require(!image.error.empty(), "an image that could not be read gives no reason");
    return 0;
  }
  require(image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3,
          "the pixels do not match the image's size");
  int width = image.width, height = image.height;
  for (const MipLevel& level : image.smaller) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    require(level.width == width && level.height == height, "a smaller copy is not half the one above");
    require(level.pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 3,
            "a smaller copy's pixels do not match its size");
  }
  require(width == 1 && height == 1, "the smaller copies stop before 1 x 1");
  // The smallest limit a driver may have (GL 3.3 asks for 1024).
  const bool fits = image.width <= 1024 && image.height <= 1024;
  require(fitsTextureLimit(image, 1024) == fits, "the size check judged the image wrongly");
  require(fits || (image.pixels.empty() && image.smaller.empty() && !image.error.empty()),
          "an image past the limit kept its pixels");
  return 0;
}
