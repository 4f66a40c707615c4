#pragma once
// The picture of the frame being drawn, as a PNG file.
#include <string>

// Reads the back buffer of the default framebuffer (`width` x `height` pixels, the frame about
// to be swapped) and writes it to `path` as an 8-bit RGB PNG, top row first. False when the file
// could not be written.
bool saveFramePng(int width, int height, const std::string& path);
