#pragma once
// The highest score ever reached on this machine, kept across runs in the user's data folder:
// "$XDG_DATA_HOME/vortrack/best-score", or "~/.local/share/vortrack/best-score" when
// XDG_DATA_HOME is unset, empty or not an absolute path.
//
// The file is read once at start and written only when a race ends higher. A write goes to a
// temporary file in the same folder that then replaces the old one by a rename, so a crash or a
// full disk leaves either the old file or the new one, never a mixture. The file is never lost
// to a write:
// - a file that exists but cannot be read (no permission, an I/O error, not a regular file) is
//   not ours to judge: one line at start, it counts as no best score, and nothing is saved over
//   it for the rest of the run;
// - a file that holds a higher score than a race's, written meanwhile by another copy of the
//   game, is kept;
// - a file that reads but does not hold exactly what this game writes counts as no best score
//   (one line at start); the write that would replace it first moves it aside to
//   "best-score.unrecognised" (or ".unrecognised.2", ... when that name is taken), one line.
// A folder that cannot be written costs one line on standard output; the game goes on either way.
#include <cstddef>
#include <cstdint>
#include <string>

// The best score known to this run: 0 until loadBestScore finds one. Written only here
// (loadBestScore and recordScore; setBestScore is for the tests); read by the race's score screen.
int64_t bestScore();
void setBestScore(int64_t score);

// The folder and the file of the best score for the current environment; empty when neither
// XDG_DATA_HOME nor HOME names a folder.
std::string bestScoreFolder();
std::string bestScoreFile();

// The file's contents for `value`, and the reverse: true (and `value` set) only for exactly
// that form with a value from 0 to INT64_MAX.
std::string formatBestScore(int64_t value);
bool parseBestScore(const std::string& text, int64_t& value);

// Reads the file into bestScore (0 when it is missing or rejected). Also decides whether this run
// may write the file at all (not when it exists but could not be read).
void loadBestScore();

// What became of a race's score.
enum class ScoreRecord {
  NotHigher,  // it did not beat bestScore; nothing was written
  Saved,      // it beat bestScore and is in the file
  NotSaved,   // it beat bestScore but could not be kept (after one line on standard output)
};

// A race ended with `score`: when it beats bestScore, bestScore becomes `score` (whatever the
// write then does) and the file is written.
ScoreRecord recordScore(int64_t score);

// Writes `value` to the file as described above; false (after one line) when it could not or
// must not.
bool saveBestScore(int64_t value);

// The two halves of saveBestScore: writes `value` to a new temporary file in the best score's
// folder (created if needed) and returns its path, or returns "" after one line; then puts that
// file in place of the best-score file, or removes it and prints one line.
std::string writeTemporaryBestScore(int64_t value);
bool replaceBestScoreWith(const std::string& temporaryPath);

// The helpers behind the best score, shared with the other files the game keeps in the same
// folder (the top-ten tables, the ghosts), which are kept by the same rules: read whole, written
// to a temporary file and renamed into place. `what` names the file's contents in the one line
// a failure prints ("the best score"); `kind` its sort ("best-score file").
enum class FileRead { Missing, Read, Unreadable };
// Reads `path` (at most one byte past `maxSize`, so a larger file shows as such) into `text`;
// when it exists but cannot be read, `why` says what stood in the way. Never blocks on a pipe or
// a device put in the file's place.
FileRead readDataFile(const std::string& path, size_t maxSize, std::string& text, std::string& why);
// Writes `contents` to a new temporary file in bestScoreFolder() (created if needed) and returns
// its path, or returns "" after one line.
std::string writeTemporaryDataFile(const std::string& name, const std::string& contents,
                                   const std::string& what);
// Puts that file in place of bestScoreFolder()/`name`, or removes it and prints one line.
bool replaceDataFileWith(const std::string& temporaryPath, const std::string& name, const std::string& what);
// Held while a file of the data folder is read, changed and replaced: an exclusive lock on the
// folder's ".lock" file, so two copies of the game ending races together take turns instead of
// one replacing what the other just wrote. Waits at most two seconds for the other copy (which
// holds it for a few milliseconds), then goes on without; holds nothing when the folder cannot
// hold the lock file (the save then says why it cannot write either).
class DataFolderLock {
 public:
  DataFolderLock();
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
// Moves `file` out of the way of the next write under the first free name of
// "<file>.unrecognised", "<file>.unrecognised.2", ...; one line either way.
bool moveDataFileAside(const std::string& file, const std::string& kind, const std::string& what);
