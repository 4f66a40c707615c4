/*
 * Keeps the best score in memory and in a small text file with a header line, and supplies the
 * reading, locking, moving aside and replacing that the save is built from. loadBestScore fills
 * the memory copy at start; recordScore raises it and calls saveBestScore, which takes the folder
 * lock, reads the file again, writes a temporary file and renames it into place. A file that
 * cannot be read blocks saving until the next load, while one that reads but does not parse is
 * moved aside by the next save.
 */
#include "app/BestScore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>
#include <vector>

#include "app/AtomicFile.h"

// The score this run knows; it can be ahead of the file when a save failed.
static int64_t knownBestScore = 0;

int64_t bestScore() { return knownBestScore; }
void setBestScore(int64_t score) { knownBestScore = score; }

namespace {

// First line of every file this game writes; a file without it is somebody else's.
const char kHeader[] = "vortrack best score 1\n";
// Larger files are not ours; nothing is read beyond this.
const size_t kMaxFileSize = 256;

// The error number is a parameter because a caller's cleanup may change errno before the message
// is printed.
void reportUnsaved(const std::string& what, const std::string& where, int error) {
  std::cout << "Could not save " << what << " in " << where << ": " << std::strerror(error) << std::endl;
}

const char kWhat[] = "the best score";
const char kKind[] = "best-score file";

// Whether this run must leave the file alone: it existed at start (or at a save) but could not be
// read. Set by loadBestScore and saveBestScore.
bool savingRefused = false;

// Renames `from` to `to` unless `to` exists; false with errno set otherwise.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
  // The kernel checks and renames in one step here. EINVAL or ENOSYS means that this form is not
  // supported; other errors are real failures.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: look first.
  if (access(to.c_str(), F_OK) == 0) {
    // Same errno as the one-step rename gives, since moveDataFileAside goes on to its next name
    // only on EEXIST.
    errno = EEXIST;
    return false;
  }
  return rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::string bestScoreFolder() { return playerFolder("XDG_DATA_HOME", ".local/share"); }

std::string bestScoreFile() {
  const std::string folder = bestScoreFolder();
  return folder.empty() ? folder : folder + "/best-score";
}

std::string formatBestScore(int64_t value) {
  char number[32];
  std::snprintf(number, sizeof number, "%" PRId64 "\n", value);
  return kHeader + std::string(number);
}

// Accepts the header, 1 to 19 decimal digits and at most one newline after them; a sign or a space
// is refused. `value` is written only on success.
bool parseBestScore(const std::string& text, int64_t& value) {
  const size_t headerLength = sizeof kHeader - 1;
  // A match also proves the text is at least as long as the header, which the substr below needs
  // in order not to throw.
  if (text.compare(0, headerLength, kHeader) != 0) return false;
  std::string digits = text.substr(headerLength);
  if (!digits.empty() && digits.back() == '\n') digits.pop_back();
  // Nineteen digits reach at most 9999999999999999999, which fits in uint64_t, so the sum cannot
  // wrap; the check after the loop then refuses values above INT64_MAX.
  if (digits.empty() || digits.size() > 19) return false;
  uint64_t parsed = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    parsed = parsed * 10 + static_cast<uint64_t>(c - '0');
  }
  if (parsed > static_cast<uint64_t>(INT64_MAX)) return false;
  value = static_cast<int64_t>(parsed);
  return true;
}

void loadBestScore() {
  knownBestScore = 0;
  savingRefused = false;
  const std::string path = bestScoreFile();
  if (path.empty()) return;

  std::string text, why;
  switch (readDataFile(path, kMaxFileSize, text, why)) {
    case FileRead::Missing:
      return;
    case FileRead::Unreadable:
      // The file may hold a higher score that nobody can see now, so it must not be replaced.
      savingRefused = true;
      std::cout << "Ignoring the best score in " << path << ": " << why
                << "; it is left as it is and no best score is saved this run" << std::endl;
      return;
    case FileRead::Read:
      break;
  }
  int64_t value = 0;
  // Saving stays allowed here: the score counts as 0, and the next save moves the file aside
  // first.
  if (!parseBestScore(text, value))
    std::cout << "Ignoring the best score in " << path << ": not a best-score file" << std::endl;
  else
    knownBestScore = value;
}

// A tie is not a record: with 500 known, 500 is NotHigher and 501 is saved. The memory copy is
// raised before the save, so the new best holds for this run even if the disk refuses it.
ScoreRecord recordScore(int64_t score) {
  if (score <= knownBestScore) return ScoreRecord::NotHigher;
  knownBestScore = score;
  return saveBestScore(score) ? ScoreRecord::Saved : ScoreRecord::NotSaved;
}

bool saveBestScore(int64_t value) {
  const std::string file = bestScoreFile();
  if (savingRefused) {
    std::cout << "Not saving the best score over " << file
              << ": it could not be read at start and is left as it is" << std::endl;
    return false;
  }
  // Looked at again: another run of the game may have written it meanwhile.
  const DataFolderLock lock;
  std::string text, why;
  // With no folder known the save carries on as if the file were missing; writeTemporaryDataFile
  // then prints the reason.
  const FileRead found = file.empty() ? FileRead::Missing : readDataFile(file, kMaxFileSize, text, why);
  if (found == FileRead::Unreadable) {
    savingRefused = true;
    std::cout << "Not saving the best score over " << file << ": " << why << "; it is left as it is"
              << std::endl;
    return false;
  }
  int64_t onFile = 0;
  const bool foreign = found == FileRead::Read && !parseBestScore(text, onFile);
  // With 900 on file and 700 to save, nothing is written and the save counts as done, so a lower
  // score never replaces the higher one found here.
  if (found == FileRead::Read && !foreign && onFile >= value) return true;

  // Written before the foreign file is moved, so a full disk leaves that file under its own name.
  const std::string temporary = writeTemporaryBestScore(value);
  if (temporary.empty()) return false;
  if (foreign && !moveDataFileAside(file, kKind, kWhat)) {
    unlink(temporary.c_str());
    return false;
  }
  return replaceBestScoreWith(temporary);
}

std::string writeTemporaryBestScore(int64_t value) {
  return writeTemporaryDataFile("best-score", formatBestScore(value), kWhat);
}

bool replaceBestScoreWith(const std::string& temporaryPath) {
  return replaceDataFileWith(temporaryPath, "best-score", kWhat);
}

// Appends to `text`, so callers pass it empty; `why` is set only with Unreadable.
FileRead readDataFile(const std::string& path, size_t maxSize, std::string& text, std::string& why) {
  // Non-blocking, so a pipe or a device put in the file's place cannot stall the start.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A file where a folder of the path should be leaves no best-score file to protect either;
    // the save then says why it cannot write.
    if (errno == ENOENT || errno == ENOTDIR) return FileRead::Missing;
    why = std::strerror(errno);
    return FileRead::Unreadable;
  }
  struct stat info;
  bool readable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (readable) {
    // One byte more than the limit is enough to notice a file that is too large. Such a file still
    // returns Read, with `text` longer than maxSize; for the best score, parseBestScore then
    // refuses it for having too many digits or no header.
    std::vector<char> buffer(maxSize + 1);
    for (;;) {
      const ssize_t n = read(fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) readable = false;
      if (n > 0) text.append(buffer.data(), static_cast<size_t>(n));
      if (n <= 0 || text.size() > maxSize) break;
    }
  }
  close(fd);
  if (readable) return FileRead::Read;
  why = "not a readable file";
  return FileRead::Unreadable;
}

// Locks a separate file, because a rename puts a new file in the score's place and a lock on the
// old one would no longer cover it. Tries 200 times, 10 ms apart, so another run holding the lock
// delays this one by about two seconds at most; after that fd_ is -1 and no lock is held.
DataFolderLock::DataFolderLock() {
  const std::string folder = bestScoreFolder();
  if (folder.empty() || !makeFolders(folder)) return;
  fd_ = open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  for (int tries = 0; tries < 200; ++tries) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(fd_);
  fd_ = -1;
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) close(fd_);  // closing the file lets the lock go
}

// Tries best-score.unrecognised, then best-score.unrecognised.2 up to .100, so files set aside
// earlier are kept. An error other than a taken name ends the search at once.
bool moveDataFileAside(const std::string& file, const std::string& kind, const std::string& what) {
  const std::string base = file + ".unrecognised";
  for (int number = 1; number <= 100; ++number) {
    const std::string aside = number == 1 ? base : base + "." + std::to_string(number);
    if (renameWithoutReplacing(file, aside)) {
      std::cout << "Moved " << file << ", which is not a " << kind << ", aside to " << aside << std::endl;
      return true;
    }
    if (errno != EEXIST) break;
  }
  std::cout << "Could not save " << what << ": " << file << " is not a " << kind
            << " and could not be moved aside: " << std::strerror(errno) << std::endl;
  return false;
}

std::string writeTemporaryDataFile(const std::string& name, const std::string& contents,
                                   const std::string& what) {
  const std::string folder = bestScoreFolder();
  if (folder.empty()) {
    std::cout << "Could not save " << what << ": neither XDG_DATA_HOME nor HOME is set" << std::endl;
    return std::string();
  }
  // The temporary file sits in the folder of its target, as rename cannot cross file systems.
  const std::string path = writeTemporaryFile(folder, "." + name, contents);
  if (path.empty()) reportUnsaved(what, folder, errno);
  return path;
}

// Uses up the temporary file either way: it becomes the real file or is deleted, so callers have
// nothing to clean up afterwards.
bool replaceDataFileWith(const std::string& temporaryPath, const std::string& name, const std::string& what) {
  const std::string folder = bestScoreFolder();
  const std::string file = folder.empty() ? folder : folder + "/" + name;
  if (file.empty() || rename(temporaryPath.c_str(), file.c_str()) != 0) {
    // Without a folder no rename was tried and errno means nothing, so ENOENT stands in; otherwise
    // errno is saved before unlink can change it.
    const int error = file.empty() ? ENOENT : errno;
    unlink(temporaryPath.c_str());
    reportUnsaved(what, folder.empty() ? temporaryPath : folder, error);
    return false;
  }
  syncFolder(folder);
  return true;
}
