#pragma once
// Where the game's run-time files live. The game reads its content by paths relative to one
// folder (Shader/, Geometry/, Textures/, Music/, Font/); start-up finds that folder, checks it
// against the list of files the build wrote into it, and makes it the working directory, so the
// game starts the same from any directory, from a menu or from a terminal.
//
// The folder is the executable's own directory in a build tree, and <prefix>/share/vortrack for
// an installed game, found relative to the executable in <prefix>/bin (an installed tree can be
// moved as a whole).
#include <string>
#include <vector>

// The list of every run-time file, one path a line relative to the data folder, kept in the
// data folder itself.
extern const char* const dataManifestName;

// The data folder of an executable in `executableDir`: that directory when it holds the list,
// else the installed location relative to it (which may not exist).
std::string locateDataFolder(const std::string& executableDir);

// The first file that the list in `folder` names and that cannot be read, the list's own name
// when the list is missing or empty, or "" when the folder is complete. Only looks the files up.
std::string firstMissingDataFile(const std::string& folder);

// Finds, checks and enters the data folder of the running executable. A missing or incomplete
// folder ends the process in fatalError with a message that names the folder and the file.
void enterDataFolder();

// The files the list in the working directory (the entered data folder) names under `folder`
// (e.g. "Textures/"), in the list's order; none when the list cannot be read.
std::vector<std::string> listedDataFiles(const std::string& folder);
