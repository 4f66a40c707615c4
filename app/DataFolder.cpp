#include "app/DataFolder.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/FatalError.h"

// Where the data folder lies relative to the installed executable's folder; the build derives it
// from the install layout ("../share/vortrack" with the usual one).
#ifndef VORTRACK_INSTALLED_DATA
#define VORTRACK_INSTALLED_DATA "../share/vortrack"
#endif

const char* const dataManifestName = "manifest.txt";

namespace {

namespace fs = std::filesystem;

bool readable(const fs::path& file) { return access(file.c_str(), R_OK) == 0 && fs::is_regular_file(file); }

// The running executable's folder, symbolic links resolved (a link in /usr/games still finds the
// real tree); the working directory when the kernel does not tell.
std::string executableDirectory() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error || self.empty()) return fs::current_path(error).string();
  return self.parent_path().string();
}

}  // namespace

std::string locateDataFolder(const std::string& executableDir) {
  const fs::path beside(executableDir);
  if (readable(beside / dataManifestName)) return beside.string();
  return (beside / VORTRACK_INSTALLED_DATA).lexically_normal().string();
}

std::string firstMissingDataFile(const std::string& folder) {
  std::ifstream list(fs::path(folder) / dataManifestName);
  if (!list) return dataManifestName;
  bool listsAnything = false;
  for (std::string line; std::getline(list, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.empty()) continue;
    listsAnything = true;
    if (!readable(fs::path(folder) / line)) return line;
  }
  return listsAnything ? std::string() : std::string(dataManifestName);
}

void enterDataFolder() {
  std::string folder = locateDataFolder(executableDirectory());
  std::error_code error;
  const fs::path absolute = fs::weakly_canonical(folder, error);
  if (!error) folder = absolute.string();
  const std::string missing = firstMissingDataFile(folder);
  if (!missing.empty())
    fatalError("Cannot find the game data in " + folder + ": " + missing + " is missing.");
  if (chdir(folder.c_str()) != 0) fatalError("Cannot enter the game data folder " + folder + ".");
}

std::vector<std::string> listedDataFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::ifstream list(dataManifestName);
  for (std::string line; std::getline(list, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.compare(0, folder.size(), folder) == 0 && line.size() > folder.size()) files.push_back(line);
  }
  return files;
}
