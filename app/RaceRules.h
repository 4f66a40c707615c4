#pragma once
// The race's rules, with nothing drawn and nothing played: how the score grows with the vehicle's
// progress, how boost is earned and spent, what a contact with each kind of prop does to health
// and boost (by its row of propKinds()), and when the race is over.
#include <cstdint>
#include <glm/glm.hpp>
#include <mutex>

struct PropKind;

namespace Game {

// The numbers the rules keep.
struct RaceStats {
  int64_t score = 0;
  float boost = 0.0f;
  float health = 100.0f;
  // The score at which boost was last paid for progress.
  int64_t lastBoostScore = 0;
};

class RaceRules {
 public:
  explicit RaceRules(RaceStats start = RaceStats());
  RaceRules(const RaceRules&) = delete;
  RaceRules& operator=(const RaceRules&) = delete;

  RaceStats stats() const;
  int64_t score() const { return stats().score; }
  float boost() const { return stats().boost; }
  float health() const { return stats().health; }

  // Raises the score to the progress at `position`, in units of 128 along z plus those along x
  // once positive (it never falls), and pays 2 boost when it has risen by more than 2 since the
  // last payment. Returns the score.
  int64_t progress(glm::vec3 position);
  // One reported contact with a prop tagged `typeTag`: its kind's health and boost changes. The
  // kind's row, for its sound and whether it leaves the world; null for a tag without one.
  const PropKind* contact(int typeTag);
  // One frame with the boost key held: spends 3.1 a second while there is boost. True when
  // boost was spent.
  bool spendBoost(float frameTime);
  // Health used up, or the vehicle fallen below the track.
  bool over(glm::vec3 vehiclePosition) const;

 private:
  // Contacts are reported from inside the physics step.
  mutable std::mutex mutex_;
  RaceStats stats_;
};

}  // namespace Game
