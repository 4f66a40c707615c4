#pragma once
// The highest score ever reached on this machine, kept across runs in the user's data folder:
// "$XDG_DATA_HOME/vortrack/best-score", or "~/.local/share/vortrack/best-score" when
// XDG_DATA_HOME is unset, empty or not an absolute path.
//
// The file is read once at start and written only when a race ends higher. A write goes to a
// temporary file in the same folder that then replaces the old one by a rename, so a crash or a
// full disk leaves either the old file or the new one, never a mixture. A file that cannot be
// read, or that does not hold exactly what this game writes, counts as no best score (0): one
// line naming it goes to standard output and the next good write replaces it. A folder that
// cannot be written costs one line on standard output; the game goes on either way.
#include <cstdint>
#include <string>

// The best score known to this run: 0 until loadBestScore finds one. Set by loadBestScore and
// recordScore; read by the race's score screen.
extern int64_t bestScore;

// The folder and the file of the best score for the current environment; empty when neither
// XDG_DATA_HOME nor HOME names a folder.
std::string bestScoreFolder();
std::string bestScoreFile();

// The file's contents for `value`, and the reverse: true (and `value` set) only for exactly
// that form with a value from 0 to INT64_MAX.
std::string formatBestScore(int64_t value);
bool parseBestScore(const std::string& text, int64_t& value);

// Reads the file into bestScore (0 when it is missing or rejected).
void loadBestScore();

// A race ended with `score`: when it beats bestScore, bestScore becomes `score`, the file is
// written, and the result is true (even if the write failed, which prints its line).
bool recordScore(int64_t score);

// Writes `value` to the file as described above; false (after one line) when it could not.
bool saveBestScore(int64_t value);

// The two halves of saveBestScore: writes `value` to a new temporary file in the best score's
// folder (created if needed) and returns its path, or returns "" after one line; then puts that
// file in place of the best-score file, or removes it and prints one line.
std::string writeTemporaryBestScore(int64_t value);
bool replaceBestScoreWith(const std::string& temporaryPath);
