// The daily track's ghost: its poses by race time whatever the frame rate, its file, and that a
// file which fails a check is ignored with one line while old days' files are cleared away.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "app/RaceGhost.h"
#include "app/RaceMode.h"
#include "support/Printed.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::printedBy;

// A ship that drives a straight line at a steady speed while it turns at a steady rate about a
// tilted axis: between any two moments of it the interpolation of the ghost is exact.
GhostPose shipAt(double seconds) {
  const float t = static_cast<float>(seconds);
  GhostPose pose;
  pose.position = glm::vec3(2.0f + 3.0f * t, 1.5f - 0.25f * t, 40.0f * t);
  pose.rotation = glm::angleAxis(0.4f * t + 0.1f, glm::normalize(glm::vec3(0.2f, 1.0f, 0.1f)));
  return pose;
}

void expectNear(const GhostPose& got, const GhostPose& want, float tolerance) {
  EXPECT_NEAR(glm::distance(got.position, want.position), 0.0f, tolerance);
  // q and -q are the same turn.
  EXPECT_NEAR(std::fabs(glm::dot(got.rotation, want.rotation)), 1.0f, tolerance);
}

// Records shipAt from its start at 0, then frame by frame, the frame times from `step` (called
// with the frame's number).
std::vector<GhostPose> recordRace(double seconds, const std::function<double(int)>& step) {
  GhostRecorder recorder;
  double now = 0.0;
  recorder.add(now, shipAt(now));
  for (int frame = 0; now < seconds; ++frame) {
    now += step(frame);
    recorder.add(now, shipAt(now));
  }
  return recorder.poses();
}

TEST(GhostPlaybackTest, PlaybackAtAnotherFrameRateLandsOnTheRecordedPoses) {
  const struct {
    const char* name;
    std::function<double(int)> step;
  } recordings[] = {
      {"60 fps", [](int) { return 1.0 / 60.0; }},
      {"uneven 7 to 20 fps", [](int frame) { return frame % 3 == 0 ? 0.14 : 0.05; }},
      {"144 fps", [](int) { return 1.0 / 144.0; }},
  };
  for (const auto& recording : recordings) {
    SCOPED_TRACE(recording.name);
    const std::vector<GhostPose> poses = recordRace(10.0, recording.step);
    // One pose per 1/30 s of race time, from 0 to the last frame, whatever the frames were.
    ASSERT_GE(poses.size(), 300u);
    ASSERT_LE(poses.size(), 306u);
    for (size_t i = 1; i < poses.size(); i += 37)
      expectNear(poses[i], shipAt(static_cast<double>(i) / 30.0), 1e-3f);

    // Played back at 13, 30 and 75 frames per second: where the recorded ship was.
    for (double fps : {13.0, 30.0, 75.0}) {
      SCOPED_TRACE(fps);
      for (int frame = 1; frame / fps < 9.9; ++frame) {
        GhostPose pose;
        ASSERT_TRUE(ghostPoseAt(poses, frame / fps, pose)) << frame;
        SCOPED_TRACE(frame);
        expectNear(pose, shipAt(frame / fps), 2e-3f);
      }
    }
    GhostPose pose;
    EXPECT_FALSE(ghostPoseAt(poses, static_cast<double>(poses.size()) / 30.0 + 0.01, pose)) << "past its end";
    EXPECT_FALSE(ghostPoseAt(poses, -0.01, pose));
  }
  GhostPose pose;
  EXPECT_FALSE(ghostPoseAt({}, 0.0, pose));
}

// The first frame already lies past the first samples: they all take its pose.
TEST(GhostPlaybackTest, TheFirstFrameStandsForTheSamplesBeforeIt) {
  GhostRecorder recorder;
  recorder.add(0.1, shipAt(0.1));
  ASSERT_EQ(recorder.poses().size(), 4u);  // 0, 1/30, 2/30, 3/30
  for (const GhostPose& pose : recorder.poses()) expectNear(pose, shipAt(0.1), 1e-6f);
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// What `action` printed on standard output.
class GhostFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<testsupport::ScratchFolder>("XDG_DATA_HOME");
    root_ = scratch_->path();
    ASSERT_TRUE(parseDayName("2026-12-17", day));
    run.day = day;
    run.seed = dailySeed(day);
    run.score = 321;
    run.poses = recordRace(4.0, [](int) { return 1.0 / 60.0; });
  }
  void TearDown() override { scratch_.reset(); }
  fs::path folder() const { return root_ / "vortrack"; }

  std::unique_ptr<testsupport::ScratchFolder> scratch_;
  fs::path root_;
  int64_t day = 0;
  GhostRun run;
};

TEST_F(GhostFileTest, ARunComesBackAsItWasSaved) {
  ASSERT_TRUE(saveGhost(run));
  EXPECT_EQ(fs::path(ghostFile(day)), folder() / "ghost-2026-12-17");
  GhostRun loaded;
  ASSERT_TRUE(loadGhost(day, run.seed, loaded));
  EXPECT_EQ(loaded.score, 321);
  EXPECT_EQ(loaded.day, day);
  ASSERT_EQ(loaded.poses.size(), run.poses.size());
  for (size_t i = 0; i < run.poses.size(); ++i) {
    EXPECT_EQ(loaded.poses[i].position, run.poses[i].position);
    EXPECT_EQ(loaded.poses[i].rotation, run.poses[i].rotation);
  }
  // No file: no ghost, and nothing said.
  EXPECT_EQ(printedBy([&] { EXPECT_FALSE(loadGhost(day + 1, dailySeed(day + 1), loaded)); }), "");
}

// The checksum over everything before it, recomputed after a deliberate change, so that the
// change itself is what the check meets.
std::string withChecksum(std::string bytes) {
  bytes.resize(bytes.size() - 4);
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc = ~crc;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((crc >> (8 * i)) & 0xFFu));
  return bytes;
}

TEST_F(GhostFileTest, AFileThatFailsACheckIsIgnoredWithOneLine) {
  const std::string good = encodeGhost(run);
  GhostRun otherDay = run;
  otherDay.day = day - 1;
  std::string flipped = good;
  flipped[100] = static_cast<char>(flipped[100] ^ 0x10);
  std::string version2 = good;
  version2[4] = 2;
  std::string notANumber = good;
  for (int i = 0; i < 4; ++i) notANumber[32 + i] = static_cast<char>(0xFF);  // the first x: a NaN
  const struct {
    const char* name;
    std::string bytes;
    const char* said;
  } cases[] = {
      {"empty", "", "too short"},
      {"truncated", good.substr(0, good.size() - 9), "length"},
      {"one byte more", good + "x", "length"},
      {"a flipped bit", flipped, "checksum"},
      {"foreign", "PNG\r\n" + std::string(60, 'x'), "not a ghost file"},
      {"another version", withChecksum(version2), "version 2"},
      {"another track", encodeGhost([&] {
         GhostRun r = run;
         r.seed ^= 1;
         return r;
       }()),
       "another track"},
      {"another day's run", encodeGhost(otherDay), "2026-12-16"},
      {"a pose that is not a number", withChecksum(notANumber), "not a number"},
  };
  fs::create_directories(folder());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(ghostFile(day), c.bytes);
    GhostRun loaded;
    loaded.score = 99;
    bool found = true;
    const std::string printed = printedBy([&] { found = loadGhost(day, run.seed, loaded); });
    EXPECT_FALSE(found);
    EXPECT_TRUE(loaded.poses.empty());
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find(ghostFile(day)), std::string::npos) << printed;
    EXPECT_NE(printed.find(c.said), std::string::npos) << printed;
  }
  // A folder in the file's place cannot be read: also one line, and no ghost.
  fs::remove(ghostFile(day));
  fs::create_directories(ghostFile(day));
  GhostRun loaded;
  bool found = true;
  const std::string printed = printedBy([&] { found = loadGhost(day, run.seed, loaded); });
  EXPECT_FALSE(found);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
}

TEST_F(GhostFileTest, OnlyTheLastSevenDaysAreKept) {
  fs::create_directories(folder());
  for (int64_t d = day - 10; d < day; ++d) writeFile(folder() / ghostFileName(d), encodeGhost(run));
  writeFile(folder() / "ghost-notes", "mine");
  writeFile(folder() / "ghost-2026-13-01", "mine too");
  writeFile(folder() / "best-score", "vortrack best score 1\n5\n");
  ASSERT_TRUE(saveGhost(run));

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder())) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".lock", "best-score", "ghost-2026-12-11", "ghost-2026-12-12",
                                            "ghost-2026-12-13", "ghost-2026-12-14", "ghost-2026-12-15",
                                            "ghost-2026-12-16", "ghost-2026-12-17", "ghost-2026-13-01",
                                            "ghost-notes"}));
}

// A clock once set ahead saved ghosts of days to come, which no day's prune ever reached.
TEST_F(GhostFileTest, AGhostFileDatedInTheFutureIsPruned) {
  fs::create_directories(folder());
  for (int64_t d : {day + 1, day + 2, day + 400}) writeFile(folder() / ghostFileName(d), encodeGhost(run));
  pruneGhosts(day);
  EXPECT_TRUE(fs::exists(folder() / ghostFileName(day + 1)))
      << "tomorrow's: a race that ended after midnight";
  EXPECT_FALSE(fs::exists(folder() / ghostFileName(day + 2)));
  EXPECT_FALSE(fs::exists(folder() / ghostFileName(day + 400)));
}

}  // namespace
