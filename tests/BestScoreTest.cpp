// The best score kept across runs: where it lives, what a race end writes, and that a crash, a
// full disk, a bad file or an unwritable folder never lose a good value nor stop the game.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/BestScore.h"
#include "support/Printed.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::printedBy;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The files in `folder` but the lock file the saves take turns on.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename() != ".lock") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What `action` printed on standard output.
// Each test gets an empty home and data folder of its own.
class BestScoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<testsupport::ScratchFolder>("HOME", "home");
    scratch_->standFor("XDG_DATA_HOME", "data");
    root_ = scratch_->path();
    setBestScore(0);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_ / "data", ignored);
    loadBestScore();  // an empty folder again: forgets whatever this test's file made the run refuse
    scratch_.reset();
    setBestScore(0);
  }
  fs::path dataHome() const { return root_ / "data"; }
  fs::path folder() const { return dataHome() / "vortrack"; }
  fs::path file() const { return folder() / "best-score"; }

  // A new run of the game: forgets the value and reads the file again.
  int64_t nextRun() {
    setBestScore(-1);
    loadBestScore();
    return bestScore();
  }

  std::unique_ptr<testsupport::ScratchFolder> scratch_;
  fs::path root_;
};

TEST_F(BestScoreTest, ARaceEndingHigherWritesItALowerOrEqualOneLeavesIt) {
  EXPECT_EQ(printedBy([] { loadBestScore(); }), "");  // a missing file is the normal first start
  EXPECT_EQ(bestScore(), 0);
  EXPECT_FALSE(fs::exists(folder()));

  std::string printed = printedBy([] { EXPECT_EQ(recordScore(42), ScoreRecord::Saved); });
  EXPECT_EQ(printed, "");
  EXPECT_EQ(bestScore(), 42);
  EXPECT_EQ(readFile(file()), formatBestScore(42));
  EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"best-score"});  // no temporary left

  const auto written = fs::last_write_time(file());
  EXPECT_EQ(recordScore(41), ScoreRecord::NotHigher);
  EXPECT_EQ(recordScore(42), ScoreRecord::NotHigher);
  EXPECT_EQ(bestScore(), 42);
  EXPECT_EQ(fs::last_write_time(file()), written);

  // Two runs in a row see the same best; reading never changes the file.
  EXPECT_EQ(nextRun(), 42);
  EXPECT_EQ(nextRun(), 42);
  EXPECT_EQ(readFile(file()), formatBestScore(42));

  EXPECT_EQ(recordScore(INT64_MAX), ScoreRecord::Saved);
  EXPECT_EQ(nextRun(), INT64_MAX);
}

TEST_F(BestScoreTest, FolderComesFromTheDataHomeOrFallsBackToTheHomeFolder) {
  const std::string home = (root_ / "home").string();
  const struct {
    const char* dataHome;  // null: unset
    const char* home;
    std::string folder;
  } cases[] = {
      {"/somewhere/data", home.c_str(), "/somewhere/data/vortrack"},
      {nullptr, home.c_str(), home + "/.local/share/vortrack"},
      {"", home.c_str(), home + "/.local/share/vortrack"},
      {"relative/data", home.c_str(), home + "/.local/share/vortrack"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dataHome ? c.dataHome : "(unset)");
    c.dataHome ? setenv("XDG_DATA_HOME", c.dataHome, 1) : unsetenv("XDG_DATA_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(bestScoreFolder(), c.folder);
    EXPECT_EQ(bestScoreFile(), c.folder.empty() ? "" : c.folder + "/best-score");
  }

  // The fallback is created with its missing parents, and the next run finds the value there.
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(recordScore(9), ScoreRecord::Saved);
  EXPECT_EQ(readFile(home + "/.local/share/vortrack/best-score"), formatBestScore(9));
  EXPECT_EQ(nextRun(), 9);

  // Without any home the game goes on with the value it reached, after one line.
  unsetenv("HOME");
  EXPECT_EQ(nextRun(), 0);
  const std::string printed = printedBy([] { EXPECT_EQ(recordScore(5), ScoreRecord::NotSaved); });
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_EQ(bestScore(), 5);
}

TEST(BestScoreFormatTest, OnlyWhatTheGameWritesIsAccepted) {
  const std::string header = "vortrack best score 1\n";
  const struct {
    std::string text;
    bool accepted;
    int64_t value;
  } cases[] = {
      {formatBestScore(0), true, 0},
      {formatBestScore(1234), true, 1234},
      {header + "9223372036854775807\n", true, INT64_MAX},
      {header + "77", true, 77},  // a final line end is not required
      {header + "0042\n", true, 42},
      {"", false, 0},
      {header, false, 0},
      {header + "\n", false, 0},
      {header + "-5\n", false, 0},
      {header + "+5\n", false, 0},
      {header + "9223372036854775808\n", false, 0},
      {header + "99999999999999999999999\n", false, 0},
      {header + "12abc\n", false, 0},
      {header + " 12\n", false, 0},
      {header + "12\n\n", false, 0},
      {header + "1e9\n", false, 0},
      {"12\n", false, 0},
      {"vortrack best score 2\n12\n", false, 0},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    int64_t value = -1;
    EXPECT_EQ(parseBestScore(c.text, value), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(value, c.value);
    }
  }
}

// What a run does to a file in the best score's place that is not one of ours.
struct ForeignFileCase {
  const char* what;
  std::function<void(const fs::path&)> make;
  // It cannot be read: left exactly as it is for the whole run, and nothing is saved. Otherwise
  // it reads but is not a best-score file: moved aside to best-score.unrecognised, then the new
  // best is written.
  bool unreadable;
};

TEST_F(BestScoreTest, AFileThatIsNotOursIsNeverOverwritten) {
  const ForeignFileCase cases[] = {
      {"corrupt", [](const fs::path& p) { writeFile(p, "vortrack best score 1\n12x4\n"); }, false},
      {"empty", [](const fs::path& p) { writeFile(p, ""); }, false},
      {"negative", [](const fs::path& p) { writeFile(p, "vortrack best score 1\n-300\n"); }, false},
      {"huge", [](const fs::path& p) { writeFile(p, "vortrack best score 1\n18446744073709551616\n"); },
       false},
      {"foreign", [](const fs::path& p) { writeFile(p, "[Settings]\nvolume=3\n"); }, false},
      {"oversized", [](const fs::path& p) { writeFile(p, formatBestScore(5) + std::string(4096, '0')); },
       false},
      // A pipe must not stall the start, nor be replaced.
      {"pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, true},
      {"folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder());
    fs::create_directories(folder());
    c.make(file());
    const std::string original = c.unreadable ? "" : readFile(file());
    const auto type = fs::status(file()).type();

    std::string printed = printedBy([] { loadBestScore(); });
    EXPECT_EQ(bestScore(), 0);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find(file().string()), std::string::npos) << printed;

    if (c.unreadable) {
      printed = printedBy([] { EXPECT_EQ(recordScore(3), ScoreRecord::NotSaved); });
      EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
      EXPECT_EQ(recordScore(4), ScoreRecord::NotSaved) << "nothing is saved over it for the whole run";
      EXPECT_EQ(bestScore(), 4) << "the run still knows what it reached";
      EXPECT_EQ(fs::status(file()).type(), type);
      EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"best-score"});
      continue;
    }
    printed = printedBy([] { EXPECT_EQ(recordScore(3), ScoreRecord::Saved); });
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find(file().string() + ".unrecognised"), std::string::npos) << printed;
    EXPECT_EQ(readFile(file().string() + ".unrecognised"), original);
    EXPECT_EQ(readFile(file()), formatBestScore(3));
    EXPECT_EQ(printedBy([this] { EXPECT_EQ(nextRun(), 3); }), "");
  }

  // A second foreign file finds the first one's new name taken and keeps both.
  fs::remove_all(folder());
  fs::create_directories(folder());
  for (const char* text : {"first\n", "second\n"}) {
    writeFile(file(), text);
    loadBestScore();
    EXPECT_EQ(recordScore(bestScore() + 1), ScoreRecord::Saved);
  }
  EXPECT_EQ(readFile(file().string() + ".unrecognised"), "first\n");
  EXPECT_EQ(readFile(file().string() + ".unrecognised.2"), "second\n");
  EXPECT_EQ(nextRun(), 1);
}

// Mode 000 keeps out everybody but root, so as root the run that meets it is played as nobody,
// in folders anybody may write: only the refusal can keep the file then.
TEST_F(BestScoreTest, AFileThePlayerMayNotReadKeepsItsBestThroughARaceThatEndsLower) {
  ASSERT_TRUE(saveBestScore(1000));
  ASSERT_EQ(chmod(file().c_str(), 0), 0);
  for (const fs::path& path : {root_, dataHome()}) fs::permissions(path, fs::perms(0755));
  fs::permissions(folder(), fs::perms(0777));

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    loadBestScore();
    const bool unknown = bestScore() == 0;
    const bool refused = recordScore(5) == ScoreRecord::NotSaved;
    _exit(unknown && refused ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  EXPECT_EQ(fs::status(file()).permissions(), fs::perms::none);
  ASSERT_EQ(chmod(file().c_str(), 0600), 0);
  EXPECT_EQ(readFile(file()), formatBestScore(1000));
  EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"best-score"});
}

TEST_F(BestScoreTest, ACrashBetweenWriteAndRenameKeepsTheOldValue) {
  ASSERT_TRUE(saveBestScore(50));

  // A run that dies after writing its temporary file, before the rename.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string temporary = writeTemporaryBestScore(80);
    if (!temporary.empty()) raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  EXPECT_EQ(nextRun(), 50);
  EXPECT_EQ(readFile(file()), formatBestScore(50));
  EXPECT_EQ(namesIn(folder()).size(), 2u);  // the dead run's temporary file stays behind, unread (for now)

  // The next race that beats the old value still replaces it.
  EXPECT_EQ(recordScore(60), ScoreRecord::Saved);
  EXPECT_EQ(nextRun(), 60);
}

// A save killed before its rename (kill -9) left its hidden temporary file for ever; the next
// save removes those older than a save can take, and leaves a fresh one (another copy's save in
// progress) and every other file alone.
TEST_F(BestScoreTest, AKilledSaveLeavesNoTemporaryForEver) {
  fs::create_directories(folder());
  for (const char* name :
       {".best-score.Ab12Cd", ".best-score.fresh1", ".best-score.notes", ".top-ten-daily.Xy34Zw"})
    writeFile(folder() / name, "left\n");
  const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const char* name : {".best-score.Ab12Cd", ".best-score.notes", ".top-ten-daily.Xy34Zw"})
    fs::last_write_time(folder() / name, hourAgo);
  ASSERT_TRUE(saveBestScore(70));
  EXPECT_EQ(namesIn(folder()), (std::vector<std::string>{".best-score.fresh1", ".best-score.notes",
                                                         ".top-ten-daily.Xy34Zw", "best-score"}));
}

// Two copies of the game: one saved a higher best score meanwhile, which the other's lower
// record (higher than what it read at its start) must not replace.
TEST_F(BestScoreTest, AHigherScoreAnotherCopySavedIsKept) {
  ASSERT_TRUE(saveBestScore(50));
  EXPECT_EQ(nextRun(), 50);
  writeFile(file(), formatBestScore(900));  // the other copy's race
  EXPECT_EQ(recordScore(60), ScoreRecord::Saved);
  EXPECT_EQ(readFile(file()), formatBestScore(900));
}

TEST_F(BestScoreTest, AFullDiskLeavesTheOldFileWholeAndNoTemporary) {
  ASSERT_TRUE(saveBestScore(50));

  // A file size limit makes every write past a few bytes fail as a full disk would.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8, 8};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(saveBestScore(1234567) ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);

  EXPECT_EQ(readFile(file()), formatBestScore(50));
  EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"best-score"});
  EXPECT_EQ(nextRun(), 50);
}

TEST_F(BestScoreTest, AnUnwritableFolderCostsOneLineAndTheGameGoesOn) {
  // Files where folders should be: refused even to root, for whom permission bits are no bar.
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"data home is a file", [this] { writeFile(dataHome(), "x"); }},
      {"game folder is a file",
       [this] {
         fs::create_directories(dataHome());
         writeFile(folder(), "x");
       }},
      {"best-score is a folder", [this] { fs::create_directories(file()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dataHome());
    c.make();

    std::string printed = printedBy([] { loadBestScore(); });
    EXPECT_EQ(bestScore(), 0);
    EXPECT_LE(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;

    printed = printedBy([] { EXPECT_EQ(recordScore(70), ScoreRecord::NotSaved); });
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find("best score"), std::string::npos) << printed;
    EXPECT_EQ(bestScore(), 70);  // this run still knows what it reached
    if (fs::is_directory(folder())) {
      EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"best-score"});  // no temporary left
    }
  }
}

}  // namespace
