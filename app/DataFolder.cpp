#include "app/DataFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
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

std::vector<DataFile> readDataManifest(const std::string& folder) {
  std::ifstream list(fs::path(folder) / dataManifestName);
  std::ostringstream text;
  text << list.rdbuf();
  return parseDataManifest(text.str());
}

std::vector<DataFile> parseDataManifest(const std::string& text) {
  std::vector<DataFile> files;
  std::istringstream list(text);
  // Blanks a hand edit may leave at the end of a line, or of its path before the size.
  const auto trim = [](std::string& text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
      text.pop_back();
  };
  for (std::string line; std::getline(list, line);) {
    trim(line);
    if (line.empty()) continue;
    DataFile file;
    const size_t tab = line.rfind('\t');
    file.path = line.substr(0, tab);
    trim(file.path);
    // A line of only a size names no file; the check would take the folder itself for it.
    if (file.path.empty()) continue;
    if (tab != std::string::npos) {
      char* end = nullptr;
      const long long size = std::strtoll(line.c_str() + tab + 1, &end, 10);
      if (end != nullptr && *end == '\0' && size >= 0) file.size = size;
    }
    files.push_back(file);
  }
  return files;
}

DataFolderCheck checkDataFolder(const std::string& folder) {
  DataFolderCheck check;
  if (!readable(fs::path(folder) / dataManifestName)) {
    check.missing = dataManifestName;
    return check;
  }
  const std::vector<DataFile> files = readDataManifest(folder);
  if (files.empty()) {
    check.missing = dataManifestName;
    check.listEmpty = true;
    return check;
  }
  for (const DataFile& file : files) {
    const fs::path path = fs::path(folder) / file.path;
    if (!readable(path)) {
      check.missing = file.path;
      return check;
    }
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (file.size >= 0 && !error && static_cast<long long>(size) != file.size)
      check.wrongSize.push_back(file.path);
  }
  return check;
}

std::string firstMissingDataFile(const std::string& folder) { return checkDataFolder(folder).missing; }

void enterDataFolder() {
  const std::string executableDir = executableDirectory();
  std::string folder = locateDataFolder(executableDir);
  std::error_code error;
  const fs::path absolute = fs::weakly_canonical(folder, error);
  if (!error) folder = absolute.string();
  const DataFolderCheck check = checkDataFolder(folder);
  if (check.listEmpty)
    fatalError("Cannot find the game data in " + folder + ": " + dataManifestName + " is empty.");
  if (check.missing == dataManifestName) {
    // Neither place held the list: name both, the build tree's and the installed one.
    fatalError("Cannot find the game data in " + folder + ": " + dataManifestName + " is missing.\n" +
               "Searched for " + dataManifestName + " in " + executableDir + " and in " + folder + ".");
  }
  if (!check.missing.empty())
    fatalError("Cannot find the game data in " + folder + ": " + check.missing + " is missing.");
  for (const std::string& file : check.wrongSize) {
    std::error_code sizeError;
    std::cout << "Game data " << (fs::path(folder) / file).string() << " is "
              << fs::file_size(fs::path(folder) / file, sizeError)
              << " bytes, not the size the game was built with: it may be damaged or cut short" << std::endl;
  }
  if (chdir(folder.c_str()) != 0) fatalError("Cannot enter the game data folder " + folder + ".");
}

std::vector<std::string> listedDataFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const DataFile& file : readDataManifest("."))
    if (file.path.compare(0, folder.size(), folder) == 0 && file.path.size() > folder.size())
      files.push_back(file.path);
  return files;
}
