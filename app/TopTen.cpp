/*
 * Keeps a table of best races per race mode as a small text file, highest score first.
 * recordTopTen holds the folder lock while it reads the table, inserts the new row, writes a
 * temporary file and puts that in the old one's place. Parsing is strict, so a damaged file is
 * rejected whole, and what the read found decides whether the file may be replaced.
 */
#include "app/TopTen.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "app/BestScore.h"

namespace {

const char kHeader[] = "vortrack top ten 1\n";
// Ten lines of three 19-digit numbers and the header; a larger file is not a table.
const size_t kMaxFileSize = 1024;

const char* whatOf(RaceMode mode) {
  return mode == RaceMode::Daily ? "the daily top ten" : "the endless top ten";
}

// A number of this file: digits only, at most 19 of them, no larger than INT64_MAX.
bool parseNumber(const std::string& text, int64_t& value) {
  if (text.empty() || text.size() > 19) return false;
  uint64_t parsed = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    parsed = parsed * 10 + static_cast<uint64_t>(c - '0');
  }
  // Nineteen digits reach at most 9999999999999999999, which still fits in uint64_t, so the sum
  // can't wrap before this test. `value` is written only on success.
  if (parsed > static_cast<uint64_t>(INT64_MAX)) return false;
  value = static_cast<int64_t>(parsed);
  return true;
}

}  // namespace

// Returns the zero-based place, or -1 with `rows` unchanged when the row doesn't make the table.
// An equal score goes below those already there: 70 into 90, 70, 50 lands at index 2.
int insertIntoTopTen(std::vector<TopTenRow>& rows, const TopTenRow& row) {
  size_t at = 0;
  while (at < rows.size() && rows[at].score >= row.score) ++at;
  if (at >= kTopTenRows) return -1;
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), row);
  if (rows.size() > kTopTenRows) rows.resize(kTopTenRows);
  return static_cast<int>(at);
}

// Negative numbers become 0, since parseNumber takes digits only and one minus sign would make the
// whole file unreadable as a table.
TopTenRow keptTopTenRow(const TopTenRow& row) {
  return {std::max<int64_t>(row.score, 0), std::max<int64_t>(row.distance, 0),
          std::max<int64_t>(row.endedAt, 0)};
}

std::string formatTopTen(const std::vector<TopTenRow>& rows) {
  std::string text = kHeader;
  for (const TopTenRow& written : rows) {
    const TopTenRow row = keptTopTenRow(written);
    char line[96];
    // Three 19-digit numbers, two spaces, the newline and the terminator need 61 bytes.
    std::snprintf(line, sizeof line, "%" PRId64 " %" PRId64 " %" PRId64 "\n", row.score, row.distance,
                  row.endedAt);
    text += line;
  }
  return text;
}

// `rows` changes only when the whole text is accepted. The header alone is a valid, empty table.
bool parseTopTen(const std::string& text, std::vector<TopTenRow>& rows) {
  const size_t headerLength = sizeof kHeader - 1;
  if (text.compare(0, headerLength, kHeader) != 0) return false;
  std::vector<TopTenRow> parsed;
  size_t start = headerLength;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) return false;  // a table's every line ends
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t first = line.find(' ');
    const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos) return false;
    TopTenRow row;
    // The third number takes the rest of the line, so a fourth field or a trailing space fails on
    // its non-digit.
    if (!parseNumber(line.substr(0, first), row.score) ||
        !parseNumber(line.substr(first + 1, second - first - 1), row.distance) ||
        !parseNumber(line.substr(second + 1), row.endedAt))
      return false;
    // Equal scores pass, as insertIntoTopTen produces them; a rising score means the text isn't a
    // table it wrote.
    if (!parsed.empty() && parsed.back().score < row.score) return false;
    parsed.push_back(row);
    if (parsed.size() > kTopTenRows) return false;
  }
  rows = parsed;
  return true;
}

std::string topTenFileName(RaceMode mode) {
  return mode == RaceMode::Daily ? "top-ten-daily" : "top-ten-endless";
}

std::string topTenFile(RaceMode mode) {
  const std::string folder = bestScoreFolder();
  // An empty folder gives an empty path, which readTopTen treats as a missing file.
  return folder.empty() ? folder : folder + "/" + topTenFileName(mode);
}

namespace {

// Unreadable and Foreign both leave no rows, but recordTopTen leaves an unreadable file in place
// and moves a foreign one aside.
enum class TableState { Missing, Table, Unreadable, Foreign };

// Reads the mode's file into `rows`; one line when it is there but is not a table or cannot be
// read.
TableState readTopTen(RaceMode mode, std::vector<TopTenRow>& rows) {
  rows.clear();
  const std::string path = topTenFile(mode);
  if (path.empty()) return TableState::Missing;
  std::string text, why;
  switch (readDataFile(path, kMaxFileSize, text, why)) {
    case FileRead::Missing:
      return TableState::Missing;
    case FileRead::Unreadable:
      std::cout << "Ignoring " << whatOf(mode) << " in " << path << ": " << why << "; it is left as it is"
                << std::endl;
      return TableState::Unreadable;
    case FileRead::Read:
      break;
  }
  if (parseTopTen(text, rows)) return TableState::Table;
  std::cout << "Ignoring " << whatOf(mode) << " in " << path << ": not a top-ten file" << std::endl;
  return TableState::Foreign;
}

}  // namespace

// The state is dropped, so a missing, unreadable or foreign file shows as an empty table.
std::vector<TopTenRow> loadTopTen(RaceMode mode) {
  std::vector<TopTenRow> rows;
  readTopTen(mode, rows);
  return rows;
}

TopTenRecord recordTopTen(RaceMode mode, const TopTenRow& row) {
  TopTenRecord record;
  // From the read to the rename: another copy of the game may end a race meanwhile.
  const DataFolderLock lock;
  const TableState state = readTopTen(mode, record.rows);
  record.rank = insertIntoTopTen(record.rows, keptTopTenRow(row));
  if (record.rank < 0) {
    record.saved = state == TableState::Table;
    return record;
  }
  // The rows behind an unreadable file are unknown, and writing now would replace them with this
  // single race.
  if (state == TableState::Unreadable) return record;
  const std::string name = topTenFileName(mode);
  // Written before the foreign file is moved, so a failed write leaves that file where it was.
  const std::string temporary = writeTemporaryDataFile(name, formatTopTen(record.rows), whatOf(mode));
  if (temporary.empty()) return record;
  if (state == TableState::Foreign && !moveDataFileAside(topTenFile(mode), "top-ten file", whatOf(mode))) {
    // The foreign file couldn't be moved aside, so it stays and the unused temporary file goes.
    std::remove(temporary.c_str());
    return record;
  }
  record.saved = replaceDataFileWith(temporary, name, whatOf(mode));
  return record;
}

std::string formatEndedAt(int64_t endedAt) {
  const std::time_t moment = static_cast<std::time_t>(endedAt);
  std::tm local{};
  // Fails when the year doesn't fit the tm structure, which a huge number in the file can cause.
  if (localtime_r(&moment, &local) == nullptr) return "?";
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}
