// The calendar behind the daily track: which UTC day a moment falls on, the day's name and the
// seed it gives the track.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/RaceMode.h"
#include "base/Input.h"
#include "base/ScriptedInput.h"

namespace {

TEST(RaceModeTest, MomentsFallOnTheirUtcDay) {
  const struct {
    long long seconds;
    const char* day;
  } cases[] = {
      {0, "1970-01-01"},
      {86399, "1970-01-01"},  // the last second of the first day
      {86400, "1970-01-02"},
      {-1, "1969-12-31"},          // before the epoch the division rounds down, not to zero
      {951782400, "2000-02-29"},   // a leap day of a century divisible by 400
      {4107542400, "2100-03-01"},  // 2100 has no 29 February
      {1797551999, "2026-12-17"},  // 23:59:59 UTC
      {1797552000, "2026-12-18"},  // midnight UTC, whatever the local time zone says
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    const int64_t day = utcDayOf(c.seconds);
    EXPECT_EQ(dayName(day), c.day);
    int64_t parsed = -1;
    ASSERT_TRUE(parseDayName(c.day, parsed));
    EXPECT_EQ(parsed, day);
  }
}

TEST(RaceModeTest, OnlyRealDatesParse) {
  for (const char* text : {"2026-02-29", "2026-13-01", "2026-00-10", "2026-04-31", "2026-1-01", "26-12-17",
                           "2026/12/17", "2026-12-1x", ""}) {
    int64_t day = 7;
    EXPECT_FALSE(parseDayName(text, day)) << text;
    EXPECT_EQ(day, 7);
  }
}

// Every player gets the same track on a day; the next day, and any other of a long stretch, gets
// another.
TEST(RaceModeTest, EachDayHasItsOwnSeed) {
  int64_t day = 0;
  ASSERT_TRUE(parseDayName("2026-12-17", day));
  EXPECT_EQ(dailySeed(day), dailySeed(utcDayOf(1797551999)));
  EXPECT_NE(dailySeed(day), dailySeed(day + 1));
  std::set<uint32_t> seeds;
  for (int64_t d = day - 2000; d < day + 2000; ++d) seeds.insert(dailySeed(d));
  EXPECT_EQ(seeds.size(), 4000u);
}

TEST(RaceModeTest, TodayComesThroughTheInputSeam) {
  ScriptedInput script;
  script.calendar = 1797552000;
  InputSource* saved = inputSource();
  setInputSource(&script);
  EXPECT_EQ(dayName(todayUtc()), "2026-12-18");
  setInputSource(saved);
}

}  // namespace
