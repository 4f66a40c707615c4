#pragma once
// The content generator's writers. Each writes its files below `root` (the run-time tree), adds
// their paths relative to `root` to `written`, and returns false, after printing what failed,
// when a file could not be written.
#include <string>
#include <vector>

namespace content {

using FileList = std::vector<std::string>;

// Geometry/: every OBJ model, including the menu's text extruded from the font at `fontPath`.
bool writeModels(const std::string& root, const std::string& fontPath, FileList& written);
// Textures/: every PNG and JPEG image.
bool writeTextures(const std::string& root, FileList& written);
// Music/: every MP3 stream, synthesised and encoded with LAME.
bool writeMusic(const std::string& root, FileList& written);
// icons/hicolor/<size>/apps/vortrack.png: the desktop icon, drawn from the title screen's road
// and sky with the ship on it. Not part of the game's run-time files.
bool writeIcons(const std::string& root, FileList& written);

}  // namespace content
