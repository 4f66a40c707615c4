#pragma once
// Image files decoded ahead of their first use on a worker thread, so that the main thread builds
// the window, the meshes and the GL objects meanwhile. Start-up queues the game's images; each
// Texture then takes its pixels through loadImageRGB, which hands over the decode the worker made
// (waiting for it when the worker is on it right now) or decodes on the spot when the image was
// never queued or is still waiting its turn. Decoding goes through SOIL, one image at a time.
#include <string>
#include <vector>

// RGB pixels, 3 bytes a pixel in tightly packed rows, top row first.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // empty when the file could not be read
  std::string error;                  // why, when it could not be read
};

// Queues `paths` (relative to the working directory) for decoding in that order and starts the
// worker if it is not running.
void prefetchImages(const std::vector<std::string>& paths);

// The image at `path`, from the worker's decode if it made one (which is then handed over and
// forgotten), else decoded now.
DecodedImage loadImageRGB(const std::string& path);

// Stops the worker after its current image and frees every decode nobody took. Harmless when
// nothing was queued.
void stopImagePrefetch();
