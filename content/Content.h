#pragma once
// The content generator's three writers. Each writes its files below `root` (the run-time tree)
// and returns false, after printing what failed, when a file could not be written.
#include <string>

namespace content {

// Geometry/: every OBJ model, including the menu's text extruded from the font at `fontPath`.
bool writeModels(const std::string& root, const std::string& fontPath);
// Textures/: every PNG and JPEG image.
bool writeTextures(const std::string& root);
// Music/: every MP3 stream, synthesised and encoded with LAME.
bool writeMusic(const std::string& root);

}  // namespace content
