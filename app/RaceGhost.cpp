#include "app/RaceGhost.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

#include "app/BestScore.h"
#include "app/RaceMode.h"
#include "base/Crc32.h"

namespace {

const char kMagic[4] = {'V', 'T', 'G', 'H'};
constexpr uint32_t kVersion = 1;
// Magic, version, seed, day, score, count.
constexpr size_t kHeaderSize = 4 + 4 + 4 + 8 + 8 + 4;
constexpr size_t kPoseSize = 7 * 4;
constexpr size_t kChecksumSize = 4;
constexpr size_t kMaxFileSize = kHeaderSize + kGhostMaxPoses * kPoseSize + kChecksumSize;

void putU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}
void putU64(std::string& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}
void putFloat(std::string& out, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  putU32(out, bits);
}

// Reads little-endian numbers from a checked buffer.
struct Reader {
  const unsigned char* at;
  uint32_t u32() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
    at += 4;
    return value;
  }
  uint64_t u64() {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(at[i]) << (8 * i);
    at += 8;
    return value;
  }
  float f32() {
    const uint32_t bits = u32();
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
};

}  // namespace

GhostPose GhostPose::of(const glm::mat4& model) {
  GhostPose pose;
  pose.position = glm::vec3(model[3]);
  pose.rotation = glm::normalize(glm::quat_cast(glm::mat3(model)));
  return pose;
}

glm::mat4 GhostPose::matrix() const {
  glm::mat4 model = glm::mat4_cast(rotation);
  model[3] = glm::vec4(position, 1.0f);
  return model;
}

namespace {

GhostPose blend(const GhostPose& a, const GhostPose& b, float t) {
  GhostPose pose;
  pose.position = glm::mix(a.position, b.position, t);
  pose.rotation = glm::normalize(glm::slerp(a.rotation, b.rotation, t));
  return pose;
}

}  // namespace

void GhostRecorder::add(double seconds, const GhostPose& pose) {
  if (!started_) {
    started_ = true;
    while (poses_.size() < kGhostMaxPoses && static_cast<double>(poses_.size()) / kGhostRate <= seconds)
      poses_.push_back(pose);
  } else if (seconds > lastSeconds_) {
    while (poses_.size() < kGhostMaxPoses) {
      const double sampleAt = static_cast<double>(poses_.size()) / kGhostRate;
      if (sampleAt > seconds) break;
      const double t = (sampleAt - lastSeconds_) / (seconds - lastSeconds_);
      poses_.push_back(blend(last_, pose, static_cast<float>(t)));
    }
  }
  lastSeconds_ = seconds;
  last_ = pose;
}

bool ghostPoseAt(const std::vector<GhostPose>& poses, double seconds, GhostPose& pose) {
  if (poses.empty() || !(seconds >= 0.0)) return false;
  const double index = seconds * kGhostRate;
  const double last = static_cast<double>(poses.size() - 1);
  if (index > last) return false;
  const size_t below = static_cast<size_t>(index);
  if (below >= poses.size() - 1) {
    pose = poses.back();
    return true;
  }
  pose = blend(poses[below], poses[below + 1], static_cast<float>(index - static_cast<double>(below)));
  return true;
}

std::string encodeGhost(const GhostRun& run) {
  const size_t count = std::min(run.poses.size(), kGhostMaxPoses);
  std::string out(kMagic, sizeof kMagic);
  putU32(out, kVersion);
  putU32(out, run.seed);
  putU64(out, static_cast<uint64_t>(run.day));
  putU64(out, static_cast<uint64_t>(run.score));
  putU32(out, static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const GhostPose& p = run.poses[i];
    for (float v :
         {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w})
      putFloat(out, v);
  }
  putU32(out, crc32(reinterpret_cast<const unsigned char*>(out.data()), out.size()));
  return out;
}

bool decodeGhost(const std::string& bytes, GhostRun& run, std::string& why) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < kHeaderSize + kChecksumSize) {
    why = "too short for a ghost file";
    return false;
  }
  if (std::memcmp(data, kMagic, sizeof kMagic) != 0) {
    why = "not a ghost file";
    return false;
  }
  Reader reader{data + sizeof kMagic};
  const uint32_t version = reader.u32();
  if (version != kVersion) {
    why = "ghost file version " + std::to_string(version) + ", this game reads version " +
          std::to_string(kVersion);
    return false;
  }
  GhostRun read;
  read.seed = reader.u32();
  read.day = static_cast<int64_t>(reader.u64());
  read.score = static_cast<int64_t>(reader.u64());
  const uint32_t count = reader.u32();
  if (count > kGhostMaxPoses || bytes.size() != kHeaderSize + count * kPoseSize + kChecksumSize) {
    why = "its length does not match its " + std::to_string(count) + " poses";
    return false;
  }
  const size_t checked = bytes.size() - kChecksumSize;
  Reader tail{data + checked};
  if (tail.u32() != crc32(data, checked)) {
    why = "its checksum does not match";
    return false;
  }
  read.poses.resize(count);
  for (GhostPose& pose : read.poses) {
    float v[7];
    for (float& value : v) {
      value = reader.f32();
      if (!std::isfinite(value)) {
        why = "a pose is not a number";
        return false;
      }
    }
    pose.position = glm::vec3(v[0], v[1], v[2]);
    pose.rotation = glm::quat(v[6], v[3], v[4], v[5]);
  }
  run = std::move(read);
  return true;
}

std::string ghostFileName(int64_t day) { return "ghost-" + dayName(day); }

std::string ghostFile(int64_t day) {
  const std::string folder = bestScoreFolder();
  return folder.empty() ? folder : folder + "/" + ghostFileName(day);
}

bool loadGhost(int64_t day, uint32_t seed, GhostRun& run) {
  const std::string path = ghostFile(day);
  if (path.empty()) return false;
  std::string bytes, why;
  switch (readDataFile(path, kMaxFileSize, bytes, why)) {
    case FileRead::Missing:
      return false;
    case FileRead::Unreadable:
      break;
    case FileRead::Read:
      if (bytes.size() > kMaxFileSize) {
        why = "too long for a ghost file";
        break;
      }
      if (!decodeGhost(bytes, run, why)) break;
      if (run.day != day) {
        why = "it holds the run of " + dayName(run.day);
        break;
      }
      if (run.seed != seed) {
        why = "it was made on another track (seed " + std::to_string(run.seed) + ")";
        break;
      }
      return true;
  }
  std::cout << "Ignoring the ghost in " << path << ": " << why << std::endl;
  run = GhostRun();
  return false;
}

bool saveGhost(const GhostRun& run) {
  const DataFolderLock lock;
  const std::string name = ghostFileName(run.day);
  const std::string temporary = writeTemporaryDataFile(name, encodeGhost(run), "the ghost");
  const bool saved = !temporary.empty() && replaceDataFileWith(temporary, name, "the ghost");
  pruneGhosts(run.day);
  return saved;
}

void pruneGhosts(int64_t today) {
  const std::string folder = bestScoreFolder();
  if (folder.empty()) return;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> old;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    int64_t day = 0;
    if (name.size() == 16 && name.compare(0, 6, "ghost-") == 0 && parseDayName(name.substr(6), day) &&
        (day < today - 6 || day > today + 1))
      old.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : old) unlink((folder + "/" + name).c_str());
}
