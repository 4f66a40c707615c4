#pragma once
// Files the game keeps for the player (the best score, the settings), written so that a crash or
// a full disk leaves either the old file or the new one, never a mixture: the text goes to a
// temporary file in the same folder, reaches the disk, and then replaces the old file by a rename.
#include <string>

// The game's folder under the base folder the environment variable `variable` names, when it
// holds an absolute path (a relative one is ignored), else under `$HOME/<homeFallback>`; "" when
// neither is set.
std::string playerFolder(const char* variable, const char* homeFallback);

// Creates `folder` and its missing parents, private to the user; false (errno set) when it cannot
// be made or is not a folder.
bool makeFolders(const std::string& folder);

// Writes all of `text` to `fd`, resuming after interruptions; false (errno set) on failure.
bool writeAll(int fd, const std::string& text);

// Writes `text` to a new temporary file in `folder` (created if needed) whose name starts with
// `prefix`, synced to the disk; its path, or "" with errno set. Temporary files of that prefix
// older than kStaleTemporarySeconds are removed first: a save killed before its rename (kill -9,
// a power cut) left them, and a save in progress is seconds old at most.
std::string writeTemporaryFile(const std::string& folder, const std::string& prefix, const std::string& text);
constexpr long kStaleTemporarySeconds = 600;
// Removes those stale temporary files of `prefix` in `folder`.
void removeStaleTemporaries(const std::string& folder, const std::string& prefix);

// Makes a rename inside `folder` durable; a failure here loses nothing that was there before.
void syncFolder(const std::string& folder);

// Puts `text` in place of `folder`/`name` as described above; false with `why` set otherwise
// (no temporary file is left behind).
bool replaceFileAtomically(const std::string& folder, const std::string& name, const std::string& text,
                           std::string& why);
