#pragma once
// Image files decoded ahead of their first use on a worker thread (render/Prefetch.h), so that the
// main thread opens the window and builds the meshes and the GL objects meanwhile. Start-up
// queues the game's images; each Texture then takes its pixels and its smaller copies through
// loadImageRGB. Decoding goes through SOIL, one image at a time.
#include <string>
#include <vector>

// A smaller copy of an image: RGB pixels, 3 bytes a pixel in tightly packed rows.
struct MipLevel {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

// RGB pixels, 3 bytes a pixel in tightly packed rows, top row first, with the chain of smaller
// copies a texture's minification reads (made beside the decode, off the main thread).
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // empty when the file could not be read
  std::string error;                  // why, when it could not be read
  std::vector<MipLevel> smaller;      // mipChain of the image
};

// The levels below an image down to 1 x 1, each half the one above in both directions (rounded
// down, at least 1): a texel is the rounded mean of the two-by-two block beneath it, a side of 1
// repeating its row or column. Empty for an image without pixels or of 1 x 1.
std::vector<MipLevel> mipChain(const DecodedImage& image);

// Decodes the bytes of a PNG or JPEG file forced to RGB, with its chain of smaller copies; no
// pixels and `error` set when they are not such an image or declare a size past 16384 on a side
// or 64 million pixels. Other kinds of image are refused unread.
DecodedImage decodeImage(const std::string& bytes);

// Refuses an image wider or taller than `largest` (the driver's largest texture side): its pixels
// and copies are dropped and `error` gives its size and the limit. True when it fits.
bool fitsTextureLimit(DecodedImage& image, int largest);

// Queues `paths` (relative to the working directory) for decoding in that order and starts the
// worker if it is not running.
void prefetchImages(const std::vector<std::string>& paths);

// The image at `path`, from the worker's decode if it made one (which is then handed over and
// forgotten), else decoded now.
DecodedImage loadImageRGB(const std::string& path);

// Stops the worker after its current image and frees every decode nobody took. Harmless when
// nothing was queued.
void stopImagePrefetch();
