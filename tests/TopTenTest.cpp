// The ten best races of each way to race: where a race lands in a table, the file's form, and
// that the store keeps the old table through a crash and leaves files that are not tables alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/BestScore.h"
#include "app/TopTen.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Rows come out in the order given, not sorted, so a caller that needs a valid table must list the
// scores best first. The third value counts up from 1000, which keeps rows of equal score apart:
// {7, 7} gives {7, 700, 1000} and {7, 700, 1001}.
std::vector<TopTenRow> rowsOf(std::initializer_list<int64_t> scores) {
  std::vector<TopTenRow> rows;
  int64_t at = 1000;
  for (int64_t score : scores) rows.push_back({score, score * 100, at++});
  return rows;
}

std::vector<int64_t> scoresOf(const std::vector<TopTenRow>& rows) {
  std::vector<int64_t> scores;
  for (const TopTenRow& row : rows) scores.push_back(row.score);
  return scores;
}

TEST(TopTenTableTest, ARaceLandsBelowEveryEqualOrBetterRace) {
  const struct {
    const char* name;
    std::vector<TopTenRow> before;
    int64_t score;
    // Zero-based place the race should take, or -1 when it does not enter and the table must stay
    // as it was.
    int rank;
    std::vector<int64_t> after;
  } cases[] = {
      {"empty table", {}, 5, 0, {5}},
      {"new best", rowsOf({9, 7}), 12, 0, {12, 9, 7}},
      {"in between", rowsOf({9, 7, 3}), 8, 1, {9, 8, 7, 3}},
      {"last of a short table", rowsOf({9, 7}), 0, 2, {9, 7, 0}},
      {"tie goes below the earlier race", rowsOf({9, 7, 7, 3}), 7, 3, {9, 7, 7, 7, 3}},
      {"full: pushes the tenth out",
       rowsOf({20, 19, 18, 17, 16, 15, 14, 13, 12, 11}),
       14,
       7,
       {20, 19, 18, 17, 16, 15, 14, 14, 13, 12}},
      {"full: a tie with the tenth stays out",
       rowsOf({20, 19, 18, 17, 16, 15, 14, 13, 12, 11}),
       11,
       -1,
       {20, 19, 18, 17, 16, 15, 14, 13, 12, 11}},
      {"full: below the tenth stays out",
       rowsOf({20, 19, 18, 17, 16, 15, 14, 13, 12, 11}),
       2,
       -1,
       {20, 19, 18, 17, 16, 15, 14, 13, 12, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TopTenRow> rows = c.before;
    const TopTenRow race{c.score, 42, 5000};
    EXPECT_EQ(insertIntoTopTen(rows, race), c.rank);
    EXPECT_EQ(scoresOf(rows), c.after);
    if (c.rank >= 0) {
      // The whole row is compared because scores cannot show where a tie landed: {9, 7, 7, 7, 3}
      // reads the same whichever 7 is the new one.
      EXPECT_EQ(rows[static_cast<size_t>(c.rank)], race);
    }
  }
}

TEST(TopTenTableTest, OnlyTheGameOwnFormReads) {
  const std::vector<TopTenRow> rows = rowsOf({900, 12, 12, 0});
  std::vector<TopTenRow> read;
  ASSERT_TRUE(parseTopTen(formatTopTen(rows), read));
  EXPECT_EQ(read, rows);
  // The vector still holds the four rows of the first parse, so an empty result shows that parsing
  // replaces the contents and does not add to them.
  ASSERT_TRUE(parseTopTen(formatTopTen({}), read));
  EXPECT_TRUE(read.empty());

  const std::string header = "vortrack top ten 1\n";
  std::string eleven = header;
  for (int i = 0; i < 11; ++i) eleven += "5 5 5\n";
  // In turn: another header, no final newline, a value too few, one too many, a double space, a
  // minus sign, a letter, a better score below a worse one, a number past the int64_t range, and a
  // row more than the table holds.
  for (const std::string& text :
       {std::string("vortrack best score 1\n12\n"), header + "5 5 5", header + "5 5\n", header + "5 5 5 5\n",
        header + "5  5 5\n", header + "-5 5 5\n", header + "5 5 x\n", header + "3 1 1\n4 1 1\n",
        header + "99999999999999999999 1 1\n", eleven}) {
    // Filled before each parse, so the check below can tell that a rejected text leaves the
    // caller's rows untouched.
    read = rowsOf({1});
    EXPECT_FALSE(parseTopTen(text, read)) << text;
    EXPECT_EQ(read, rowsOf({1}));
  }
}

// The fuzzing's first find: a clock set before 1970 ends a race at a negative moment, which the
// writer wrote and its reader rejected, so every race moved the table aside and began a new one.
TEST(TopTenTableTest, AClockBefore1970WritesATableThatReadsBack) {
  std::vector<TopTenRow> rows = rowsOf({50});
  // keptTopTenRow raises the negative moment to 0 before the row goes in, so the table in memory
  // and the one read back are equal. The score of 40 lands under 50, at index 1.
  insertIntoTopTen(rows, keptTopTenRow({40, 400, -86400}));
  std::vector<TopTenRow> read;
  ASSERT_TRUE(parseTopTen(formatTopTen(rows), read));
  EXPECT_EQ(read, rows);
  EXPECT_EQ(read[1].endedAt, 0);
  // These values skip keptTopTenRow, so formatTopTen has to cope with a negative in all three
  // fields by itself.
  ASSERT_TRUE(parseTopTen(formatTopTen({{-1, -2, -3}}), read))
      << "the writer writes nothing its reader rejects";
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets an empty data folder of its own.
class TopTenStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<testsupport::ScratchFolder>("XDG_DATA_HOME");
    root_ = scratch_->path();
  }
  void TearDown() override { scratch_.reset(); }
  fs::path folder() const { return root_ / "vortrack"; }
  fs::path file(RaceMode mode) const { return folder() / topTenFileName(mode); }

  std::unique_ptr<testsupport::ScratchFolder> scratch_;
  fs::path root_;
};

TEST_F(TopTenStoreTest, EachWayToRaceKeepsItsOwnTableBesideTheBestScore) {
  EXPECT_EQ(topTenFile(RaceMode::Endless), (folder() / "top-ten-endless").string());
  EXPECT_EQ(fs::path(topTenFile(RaceMode::Daily)).parent_path(), fs::path(bestScoreFile()).parent_path());

  TopTenRecord first = recordTopTen(RaceMode::Endless, {30, 3000, 100});
  EXPECT_TRUE(first.saved);
  EXPECT_EQ(first.rank, 0);
  TopTenRecord second = recordTopTen(RaceMode::Endless, {50, 5000, 200});
  EXPECT_EQ(second.rank, 0);
  EXPECT_EQ(scoresOf(second.rows), (std::vector<int64_t>{50, 30}));
  TopTenRecord daily = recordTopTen(RaceMode::Daily, {10, 900, 300});
  EXPECT_EQ(scoresOf(daily.rows), std::vector<int64_t>{10});

  EXPECT_EQ(scoresOf(loadTopTen(RaceMode::Endless)), (std::vector<int64_t>{50, 30}));
  EXPECT_EQ(loadTopTen(RaceMode::Daily), daily.rows);
  EXPECT_FALSE(fs::exists(bestScoreFile()));  // the best score is the race's to write, not the table's
}

TEST_F(TopTenStoreTest, AClockBefore1970KeepsTheTableFromRaceToRace) {
  ASSERT_TRUE(recordTopTen(RaceMode::Endless, {30, 3000, -5000}).saved);
  // The capture starts after the first race, so it holds what the second one prints. Silence means
  // the file was accepted as a table; one that is moved aside is reported on stdout, as the
  // foreign file test checks.
  testing::internal::CaptureStdout();
  const TopTenRecord second = recordTopTen(RaceMode::Endless, {20, 2000, -4000});
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "");
  EXPECT_EQ(scoresOf(second.rows), (std::vector<int64_t>{30, 20}));
  EXPECT_EQ(loadTopTen(RaceMode::Endless), second.rows);
  EXPECT_FALSE(fs::exists(file(RaceMode::Endless).string() + ".unrecognised"));
}

// Copies of the game ending races at the same moments: each reads the table, puts its race in
// and replaces the file, and without taking turns one replaced the other's row away.
TEST_F(TopTenStoreTest, TwoCopiesEndingRacesTogetherLoseNoRow) {
  const int copies = 4, races = 40;
  std::vector<int64_t> all;
  std::vector<pid_t> children;
  for (int copy = 0; copy < copies; ++copy) {
    // The scores of all copies, worked out with the formula the children use; the two must stay
    // the same. 7919 shares no factor with 1000003, so the 160 scores differ and no ties blur the
    // result: copy 2, race 1 gives 6 * 7919 = 47514, and copy 3, race 39 wraps round to 259118.
    for (int race = 0; race < races; ++race) all.push_back((race * copies + copy) * 7919 % 1000003);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int race = 0; race < races; ++race) {
        const int64_t score = (race * copies + copy) * 7919 % 1000003;
        if (recordTopTen(RaceMode::Daily, {score, 1, 1}).rank >= 0 && !loadTopTen(RaceMode::Daily).size())
          _exit(2);
      }
      // _exit skips the fixture's TearDown, which would otherwise run in the child too and release
      // the scratch folder while the other copies still use it.
      _exit(0);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Reversed iterators sort best first. The top kTopTenRows of the 160 must then be the whole
  // table, in whichever order the copies took their turns.
  std::sort(all.rbegin(), all.rend());
  all.resize(kTopTenRows);
  EXPECT_EQ(scoresOf(loadTopTen(RaceMode::Daily)), all);
}

TEST_F(TopTenStoreTest, ACrashBeforeTheRenameLeavesTheOldTableWhole) {
  ASSERT_TRUE(recordTopTen(RaceMode::Daily, {40, 4000, 100}).saved);
  const std::string before = readFile(file(RaceMode::Daily));

  // A run that dies with its new table written to the temporary file, before the rename.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::vector<TopTenRow> rows = loadTopTen(RaceMode::Daily);
    insertIntoTopTen(rows, {90, 9000, 200});
    // The returned string is empty when writing failed. SIGKILL cannot be caught, so nothing
    // tidies up after it; a failed write falls through to _exit(1) instead, and the WIFSIGNALED
    // check then stops the test.
    if (!writeTemporaryDataFile(topTenFileName(RaceMode::Daily), formatTopTen(rows), "the table").empty())
      raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  EXPECT_EQ(readFile(file(RaceMode::Daily)), before);
  EXPECT_EQ(scoresOf(loadTopTen(RaceMode::Daily)), std::vector<int64_t>{40});
  // The temporary file left by the dead run must not get in the way of the next race, nor may its
  // 90 turn up in the table.
  EXPECT_EQ(scoresOf(recordTopTen(RaceMode::Daily, {60, 6000, 300}).rows), (std::vector<int64_t>{60, 40}));
}

TEST_F(TopTenStoreTest, AForeignFileIsMovedAsideAndAnUnreadableOneLeftAlone) {
  fs::create_directories(folder());
  std::ofstream(file(RaceMode::Endless)) << "my shopping list\n";
  testing::internal::CaptureStdout();
  const TopTenRecord record = recordTopTen(RaceMode::Endless, {7, 700, 100});
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(record.saved);
  EXPECT_EQ(readFile(file(RaceMode::Endless).string() + ".unrecognised"), "my shopping list\n");
  EXPECT_EQ(scoresOf(loadTopTen(RaceMode::Endless)), std::vector<int64_t>{7});
  EXPECT_NE(printed.find("not a top-ten file"), std::string::npos) << printed;

  // A folder where the file should be cannot be read as one.
  fs::create_directories(file(RaceMode::Daily) / "inside");
  testing::internal::CaptureStdout();
  // The path now holds a folder with an entry in it. The race still gets its rank in the returned
  // record, while saved tells that the table did not reach the disk.
  const TopTenRecord refused = recordTopTen(RaceMode::Daily, {9, 900, 200});
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(refused.saved);
  EXPECT_EQ(refused.rank, 0);  // still shown on the score screen
  EXPECT_TRUE(fs::exists(file(RaceMode::Daily) / "inside"));
}

}  // namespace
