#pragma once
// The picture of the frame being drawn, as a PNG file.
#include <string>

// Reads the back buffer of the default framebuffer (`width` x `height` pixels, the frame about
// to be swapped) and writes it to `path` as an 8-bit RGB PNG, top row first, through writeRgbPng.
// False when the file could not be written.
bool saveFramePng(int width, int height, const std::string& path);

// Writes `width` x `height` RGB pixels (rows of width * 3 bytes, bottom row first when
// `bottomUp`) to the new file `path` as a PNG. The file is made only for this picture (an
// existing one is left alone), and is true only when every byte was written and the file closed
// without an error; otherwise (a full disk, a quota) no file is left behind.
bool writeRgbPng(const std::string& path, int width, int height, const unsigned char* pixels, bool bottomUp);
