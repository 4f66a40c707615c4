#pragma once
// The ten best races of each way to race (app/RaceMode.h), kept across runs beside the best
// score in the user's data folder: "top-ten-endless" and "top-ten-daily". The best-score file
// stays as it is and keeps meaning the best endless score.
//
// A table is a text file: the line "vortrack top ten 1", then one line per race, best first,
// with the score, the distance driven (metres) and the moment the race ended (seconds since
// 1970-01-01 UTC), separated by single spaces. At most ten lines; a tie keeps the earlier race
// above the later one. A race's end reads the file again (another run of the game may have
// written it), puts the race in and replaces the file the way the best score is replaced
// (app/BestScore.h): a crash or a full disk leaves the old table whole. A file that cannot be
// read is left alone and one that is not a table is moved aside before the write; each costs one
// line and the race is still shown in its table.
#include <cstdint>
#include <string>
#include <vector>

#include "app/RaceMode.h"

struct TopTenRow {
  int64_t score = 0;
  int64_t distance = 0;  // metres driven
  int64_t endedAt = 0;   // seconds since 1970-01-01 00:00 UTC
  bool operator==(const TopTenRow& other) const {
    return score == other.score && distance == other.distance && endedAt == other.endedAt;
  }
};

constexpr size_t kTopTenRows = 10;

// Puts `row` into `rows` (best first) below every row of the same or a higher score and drops
// what falls past the tenth. Returns the row's index, or -1 when it did not make the table.
int insertIntoTopTen(std::vector<TopTenRow>& rows, const TopTenRow& row);

// The row as a table keeps it: a number below 0 as 0 (a clock set before 1970 ends races at a
// negative moment, which no table holds), so every row the game writes reads back.
TopTenRow keptTopTenRow(const TopTenRow& row);

// The file's contents for `rows` (each as keptTopTenRow has it), and the reverse: true (and
// `rows` set) only for exactly that form with at most ten rows, best first, and no negative
// number.
std::string formatTopTen(const std::vector<TopTenRow>& rows);
bool parseTopTen(const std::string& text, std::vector<TopTenRow>& rows);

// The file's name in the data folder and its full path ("" without a data folder).
std::string topTenFileName(RaceMode mode);
std::string topTenFile(RaceMode mode);

// The table as the file holds it now; empty when it is missing or rejected (one line then).
std::vector<TopTenRow> loadTopTen(RaceMode mode);

// What a race's end made of the table.
struct TopTenRecord {
  std::vector<TopTenRow> rows;  // the table with the race in it, as shown on the score screen
  int rank = -1;                // the race's index in rows, -1 when it did not make the table
  bool saved = false;           // the file holds rows
};
TopTenRecord recordTopTen(RaceMode mode, const TopTenRow& row);

// "YYYY-MM-DD HH:MM" of a moment, in the player's local time.
std::string formatEndedAt(int64_t endedAt);
