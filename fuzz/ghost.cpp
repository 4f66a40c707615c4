// The ghost reader on any bytes: a file it accepts is exactly what the writer writes for the run
// it read; and any run the writer writes (its poses taken from the bytes) reads back equal.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Check.h"
#include "app/RaceGhost.h"

namespace {

bool samePoses(const std::vector<GhostPose>& a, const std::vector<GhostPose>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].position != b[i].position || a[i].rotation != b[i].rotation) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = bytesOf(data, size);
  GhostRun run;
  std::string why;
  if (decodeGhost(bytes, run, why)) {
    require(encodeGhost(run) == bytes, "an accepted ghost file written again differs");
  } else {
    require(!why.empty(), "a ghost file was refused without a reason");
  }

  FuzzedDataProvider recipe(data, size);
  GhostRun made;
  made.seed = recipe.ConsumeIntegral<uint32_t>();
  made.day = recipe.ConsumeIntegral<int64_t>();
  made.score = recipe.ConsumeIntegral<int64_t>();
  bool finite = true;
  while (recipe.remaining_bytes() >= 7 * sizeof(float)) {
    float v[7];
    for (float& value : v) {
      value = recipe.ConsumeFloatingPoint<float>();
      finite = finite && std::isfinite(value);
    }
    GhostPose pose;
    pose.position = glm::vec3(v[0], v[1], v[2]);
    pose.rotation = glm::quat(v[6], v[3], v[4], v[5]);
    made.poses.push_back(pose);
  }
  GhostRun read;
  const bool accepted = decodeGhost(encodeGhost(made), read, why);
  require(accepted == finite,
          "a written ghost is refused, or one with a pose that is not a number is accepted");
  if (accepted)
    require(read.seed == made.seed && read.day == made.day && read.score == made.score &&
                samePoses(read.poses, made.poses),
            "a written ghost reads back otherwise");
  return 0;
}
