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

// The list of every run-time file, kept in the data folder itself: one file a line, its path
// relative to the data folder, then a tab and its size in bytes as the build wrote it (a line
// without a size is checked for presence only).
extern const char* const dataManifestName;

// One line of the list.
struct DataFile {
  std::string path;
  long long size = -1;  // bytes; -1 when the line gives none
};

// What start-up found in a data folder.
struct DataFolderCheck {
  // The first listed file that cannot be read; the list's own name when the list is missing or
  // lists nothing; "" when every listed file is there.
  std::string missing;
  bool listEmpty = false;  // the list is there but names no file
  // Listed files that are there with another size than the list gives, in the list's order.
  std::vector<std::string> wrongSize;
};

// The data folder of an executable in `executableDir`: that directory when it holds the list,
// else the installed location relative to it (which may not exist).
std::string locateDataFolder(const std::string& executableDir);

// The lines of the list in `folder`, blank ones left out; none when it cannot be read.
std::vector<DataFile> readDataManifest(const std::string& folder);
// The lines of a list's text, as readDataManifest reads them from the file.
std::vector<DataFile> parseDataManifest(const std::string& text);

// Looks every listed file up (presence and size, never contents).
DataFolderCheck checkDataFolder(const std::string& folder);
// checkDataFolder(folder).missing.
std::string firstMissingDataFile(const std::string& folder);

// Finds, checks and enters the data folder of the running executable. A missing or incomplete
// folder ends the process in fatalError with a message that names the folder and the file (and,
// without a list, every folder searched for it; an empty list is called empty). A listed file
// of another size than the build wrote costs one line naming it, and the game goes on: players
// may swap content.
void enterDataFolder();

// The files the list in the working directory (the entered data folder) names under `folder`
// (e.g. "Textures/"), in the list's order; none when the list cannot be read.
std::vector<std::string> listedDataFiles(const std::string& folder);
