/*
 * Replaces small text files whole: the new text goes to a temporary file beside the old one, is
 * synced, and takes the old name by a rename. replaceFileAtomically runs the whole sequence;
 * writeTemporaryFile and syncFolder also serve callers with work of their own before the rename.
 * writeTemporaryFile reports failure as an empty string with the reason in errno, so error paths
 * save or read errno before they clean up.
 */
#include "app/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

// With XDG_DATA_HOME unset, HOME=/home/me and the fallback ".local/share", the result is
// /home/me/.local/share/vortrack.
std::string playerFolder(const char* variable, const char* homeFallback) {
  const char* base = std::getenv(variable);
  if (base != nullptr && base[0] == '/') return std::string(base) + "/vortrack";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/" + homeFallback + "/vortrack";
  return std::string();
}

bool makeFolders(const std::string& folder) {
  // The search starts after the leading slash, so "/a/b" makes "/a", then "/a/b"; the last round
  // has npos, which takes the whole path.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // mkdir also gives EEXIST for a plain file of that name, so the type still has to be checked.
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, and callers print errno.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void removeStaleTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const time_t staleBefore = time(nullptr) - kStaleTemporarySeconds;
  // Paths are gathered first and unlinked after closedir, so the folder does not change while it
  // is being read.
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // The names mkostemp gives: the prefix, a dot and six characters.
    if (name.size() != prefix.size() + 7 || name.compare(0, prefix.size() + 1, prefix + ".") != 0) continue;
    struct stat info;
    const std::string path = folder + "/" + name;
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime < staleBefore)
      stale.push_back(path);
  }
  closedir(dir);
  for (const std::string& path : stale) unlink(path.c_str());
}

std::string writeTemporaryFile(const std::string& folder, const std::string& prefix,
                               const std::string& text) {
  if (!makeFolders(folder)) return std::string();
  removeStaleTemporaries(folder, prefix);
  std::string path = folder + "/" + prefix + ".XXXXXX";
  const int fd = mkostemp(&path[0], O_CLOEXEC);
  if (fd < 0) return std::string();
  // The data must be on the disk before the rename makes it the file.
  bool ok = writeAll(fd, text) && fsync(fd) == 0;
  // Kept now because close and unlink may overwrite errno.
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(path.c_str());
    errno = error;
    return std::string();
  }
  return path;
}

void syncFolder(const std::string& folder) {
  const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
}

bool replaceFileAtomically(const std::string& folder, const std::string& name, const std::string& text,
                           std::string& why) {
  const std::string temporary = writeTemporaryFile(folder, "." + name, text);
  if (temporary.empty()) {
    why = folder + ": " + std::strerror(errno);
    return false;
  }
  const std::string file = folder + "/" + name;
  if (rename(temporary.c_str(), file.c_str()) != 0) {
    // The reason is taken before unlink can change errno.
    why = file + ": " + std::strerror(errno);
    unlink(temporary.c_str());
    return false;
  }
  syncFolder(folder);
  return true;
}
