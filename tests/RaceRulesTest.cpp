// The race's rules without a race: the score and the boost it pays, contacts by the kind's row,
// boost spending and the end conditions; and the kinds' table that the track, the rules, the
// warm-up and the autopilot read.
#include <gtest/gtest.h>

#include <set>

#include "app/RaceRules.h"
#include "base/TypeTag.h"
#include "physics/Props.h"

namespace {

using Game::RaceRules;
using Game::RaceStats;

TEST(RaceRulesTest, ScoreCountsUnitsOf128AndPaysBoostForEveryThreeUnits) {
  RaceRules rules;
  struct Step {
    glm::vec3 at;
    int64_t score;
    float boost;
    int64_t lastBoostScore;
  };
  const Step steps[] = {
      {{-50.0f, 1.0f, 2 * 128.0f + 1}, 2, 0.0f, 0},  // x below 0 does not count against z
      {{0.0f, 1.0f, -10.0f}, 2, 0.0f, 0},            // going back never lowers it
      {{0.0f, 1.0f, 3 * 128.0f + 1}, 3, 2.0f, 3},    // more than 2 gained: boost paid
      {{0.0f, 1.0f, 5 * 128.0f + 1}, 5, 2.0f, 3},
      {{0.0f, 1.0f, 6 * 128.0f + 1}, 6, 4.0f, 6},
      {{3 * 128.0f + 5, 1.0f, 6 * 128.0f + 1}, 9, 6.0f, 9},  // along +x it counts once positive
      {{-127.0f, 1.0f, 6 * 128.0f + 1}, 9, 6.0f, 9},         // truncated toward zero, then floored
  };
  for (const Step& step : steps) {
    EXPECT_EQ(rules.progress(step.at), step.score) << "z " << step.at.z;
    EXPECT_FLOAT_EQ(rules.boost(), step.boost) << "z " << step.at.z;
    EXPECT_EQ(rules.stats().lastBoostScore, step.lastBoostScore) << "z " << step.at.z;
  }

  RaceRules nearlyFull(RaceStats{0, 99.5f, 100.0f, 0});
  nearlyFull.progress(glm::vec3(0.0f, 1.0f, 20 * 128.0f));
  EXPECT_FLOAT_EQ(nearlyFull.boost(), 100.0f) << "boost is capped at 100";
}

TEST(RaceRulesTest, AContactAppliesItsKindsRow) {
  struct Case {
    int tag;
    int contacts;
    float health;
    float boost;
    bool found;
  };
  const Case cases[] = {
      {TypeTag::HealthCube, 1, 100.0f, 95.0f, true},  // 95 + 10, capped at 100
      {TypeTag::FanBlade, 1, 70.0f, 95.0f, true},    {TypeTag::Ape, 2, 93.0f, 95.0f, true},  // 1 per report
      {TypeTag::BoostCube, 1, 95.0f, 100.0f, true},  // 95 + 10, capped at 100
      {TypeTag::SideWall, 1, 95.0f, 95.0f, false},   {TypeTag::None, 1, 95.0f, 95.0f, false}};
  for (const Case& c : cases) {
    RaceRules rules(RaceStats{0, 95.0f, 95.0f, 0});
    for (int i = 0; i < c.contacts; ++i)
      EXPECT_EQ(rules.contact(c.tag) != nullptr, c.found) << "tag " << c.tag;
    EXPECT_FLOAT_EQ(rules.health(), c.health) << "tag " << c.tag;
    EXPECT_FLOAT_EQ(rules.boost(), c.boost) << "tag " << c.tag;
  }
  RaceRules rules(RaceStats{0, 0.0f, 10.0f, 0});
  rules.contact(TypeTag::FanBlade);
  EXPECT_FLOAT_EQ(rules.health(), -15.0f) << "a loss has no floor";
}

TEST(RaceRulesTest, BoostIsSpentWhileThereIsSomeAndTheRaceEndsWithoutHealthOrBelowTheTrack) {
  RaceRules rules(RaceStats{0, 1.0f, 100.0f, 0});
  EXPECT_TRUE(rules.spendBoost(0.25f));
  EXPECT_FLOAT_EQ(rules.boost(), 1.0f - 3.1f * 0.25f);
  EXPECT_TRUE(rules.spendBoost(0.25f));
  EXPECT_LT(rules.boost(), 0.0f) << "the last frame may overspend";
  EXPECT_FALSE(rules.spendBoost(0.25f));

  EXPECT_FALSE(rules.over(glm::vec3(0.0f, -5.0f, 0.0f)));
  EXPECT_TRUE(rules.over(glm::vec3(0.0f, -5.01f, 0.0f)));
  RaceRules spent(RaceStats{0, 0.0f, 25.0f, 0});
  EXPECT_FALSE(spent.over(glm::vec3(0.0f)));
  spent.contact(TypeTag::FanBlade);
  EXPECT_TRUE(spent.over(glm::vec3(0.0f))) << "health 0 ends the race";
}

// The table keeps the track's draws as they were: apes take two of the obstacle draw's slots,
// each cube one, and the ramp, placed only where it fits, comes last.
TEST(RaceRulesTest, PropTableKeepsOneRowPerTagAndTheRampLast) {
  std::set<int> tags;
  int slots = 0;
  bool rampSeen = false;
  for (const PropKind& kind : propKinds()) {
    EXPECT_TRUE(tags.insert(kind.typeTag).second) << kind.name << ": a second row for its tag";
    EXPECT_EQ(propKind(kind.typeTag), &kind);
    if (kind.onlyWhereRampFits)
      rampSeen = true;
    else
      EXPECT_FALSE(rampSeen) << kind.name << " follows a ramp-only row";
    if (kind.make == nullptr) {
      EXPECT_EQ(kind.obstacleDraws, 0) << kind.name;
    }
    if (!kind.onlyWhereRampFits) slots += kind.obstacleDraws;
  }
  EXPECT_EQ(slots, 4);
  EXPECT_EQ(propKind(TypeTag::Ape)->obstacleDraws, 2);
}

}  // namespace
