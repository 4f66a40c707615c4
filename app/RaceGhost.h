#pragma once
// The ghost of the daily track: the player's best run of the day, recorded as the ship's pose
// 30 times per second of race time and played back by race time, so it rides the same course at
// any frame rate. The run is kept in the data folder (beside the best score, app/BestScore.h) in
// "ghost-YYYY-MM-DD", one small binary file per day; only the files of the last seven days are
// kept.
//
// The file, all numbers little-endian: the magic "VTGH", the version (u32, 1), the track's seed
// (u32), the day (i64, days since 1970-01-01), the run's score (i64), the number of poses (u32),
// then per pose its position and its rotation quaternion (x, y, z, w) as seven f32, and last a
// CRC-32 of everything before it (u32). A file that fails any check (length, magic, version,
// day, seed, checksum, a pose that is not finite) is ignored with one line and never stops the
// game.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

// Where the ship was and how it was turned, as its model matrix has it.
struct GhostPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  // The pose of a rigid model matrix (no scale), and back.
  static GhostPose of(const glm::mat4& model);
  glm::mat4 matrix() const;
};

// Poses per second of race time.
constexpr double kGhostRate = 30.0;
// The longest run kept: an hour.
constexpr size_t kGhostMaxPoses = 30 * 60 * 60;

// Turns the frames of a race into poses at 0, 1/30, 2/30, ... seconds of race time: each sample
// lies between the two frames around it, interpolated.
class GhostRecorder {
 public:
  // The ship's pose at `seconds` of race time; calls come in rising time. The first call stands
  // for every sample up to its time. Samples past kGhostMaxPoses are dropped.
  void add(double seconds, const GhostPose& pose);
  const std::vector<GhostPose>& poses() const { return poses_; }

 private:
  std::vector<GhostPose> poses_;
  bool started_ = false;
  double lastSeconds_ = 0.0;
  GhostPose last_;
};

// The pose of `poses` at `seconds` of race time, interpolated between the two samples around it
// (the position along the line, the rotation along the shorter arc). False before 0, past the
// last sample and for no samples.
bool ghostPoseAt(const std::vector<GhostPose>& poses, double seconds, GhostPose& pose);

// One day's best run.
struct GhostRun {
  uint32_t seed = 0;
  int64_t day = 0;
  int64_t score = 0;
  std::vector<GhostPose> poses;
};

// The file's bytes for `run`, and the reverse: true (and `run` set) only when every check
// passes; otherwise `why` says which failed.
std::string encodeGhost(const GhostRun& run);
bool decodeGhost(const std::string& bytes, GhostRun& run, std::string& why);

// "ghost-YYYY-MM-DD" of a day, and its path in the data folder ("" without one).
std::string ghostFileName(int64_t day);
std::string ghostFile(int64_t day);

// The ghost of `day` on the track of `seed`: false when there is none, or after one line when
// the file is there but fails a check (or was made for another seed or day).
bool loadGhost(int64_t day, uint32_t seed, GhostRun& run);
// Replaces the day's file with `run` (one line when it cannot), then removes the ghost files of
// days more than six before `run.day`.
bool saveGhost(const GhostRun& run);
// Removes "ghost-YYYY-MM-DD" files of days before `today` - 6 from the data folder, and those of
// days after tomorrow (a clock once set ahead made them; nothing else ever would); other files
// are left alone.
void pruneGhosts(int64_t today);
