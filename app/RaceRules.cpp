/*
 * Keeps score, boost and health in one RaceStats behind a mutex. Progress, contacts and boost use
 * change it, and readers get a copy.
 */
#include "app/RaceRules.h"

#include <algorithm>

#include "physics/Props.h"

namespace Game {

namespace {

constexpr float kMostHealth = 100.0f;
constexpr float kMostBoost = 100.0f;

// A gain stops at the top; a loss has no floor.
void change(float& value, float by, float most) {
  if (by > 0.0f)
    value = std::min(value + by, most);
  else if (by < 0.0f)
    value += by;
}

}  // namespace

RaceRules::RaceRules(RaceStats start) : stats_(start) {}

// Copies all the numbers under one lock; separate calls to score(), boost() and health() may
// straddle a change.
RaceStats RaceRules::stats() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stats_;
}

int64_t RaceRules::progress(glm::vec3 position) {
  // Truncate toward zero, then an arithmetic shift: a floor division by 128.
  const int64_t x = static_cast<int64_t>(position.x) >> 7;
  const int64_t z = static_cast<int64_t>(position.z) >> 7;
  // Sideways progress counts only when positive: x 300 and z 1000 give 2 + 7 = 9.
  const int64_t candidate = z + (x > 0 ? x : 0);
  std::lock_guard<std::mutex> lock(mutex_);
  if (candidate > stats_.score) {
    stats_.score = candidate;
    // From a start at 0 the first payment comes at score 3. A jump to 10 still pays 2 just once.
    if (stats_.score - stats_.lastBoostScore > 2) {
      change(stats_.boost, 2.0f, kMostBoost);
      stats_.lastBoostScore = stats_.score;
    }
  }
  return stats_.score;
}

const PropKind* RaceRules::contact(int typeTag) {
  const PropKind* kind = propKind(typeTag);
  if (kind == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  change(stats_.health, kind->healthChange, kMostHealth);
  change(stats_.boost, kind->boostChange, kMostBoost);
  return kind;
}

bool RaceRules::spendBoost(float frameTime) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stats_.boost <= 0.0f) return false;
  // The last spend may end slightly below 0, and the next call is then refused.
  stats_.boost -= 3.1f * frameTime;
  return true;
}

bool RaceRules::over(glm::vec3 vehiclePosition) const {
  // health() takes the mutex, so this must not run with it already held.
  return health() <= 0.0f || vehiclePosition.y < -5.0f;
}

}  // namespace Game
