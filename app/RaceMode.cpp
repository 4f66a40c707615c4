#include "app/RaceMode.h"

#include <cstdio>

#include "base/Input.h"

namespace {

// Days from 1970-01-01 to the civil date, and back (H. Hinnant's algorithms for the proleptic
// Gregorian calendar).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

}  // namespace

const char* raceModeName(RaceMode mode) { return mode == RaceMode::Daily ? "Daily" : "Endless"; }

int64_t utcDayOf(int64_t secondsSinceEpoch) {
  // A floor division: the second before midnight belongs to the day before.
  const int64_t day = secondsSinceEpoch / 86400;
  return secondsSinceEpoch % 86400 < 0 ? day - 1 : day;
}

std::string dayName(int64_t day) {
  int64_t y = 0, m = 0, d = 0;
  civilFromDays(day, y, m, d);
  char text[64];  // room for any year the 64-bit day holds, so the writer never cuts it
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d));
  return text;
}

bool parseDayName(const std::string& text, int64_t& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int64_t parts[3] = {0, 0, 0};
  const size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i)
    for (size_t k = starts[i]; k < starts[i] + lengths[i]; ++k) {
      if (text[k] < '0' || text[k] > '9') return false;
      parts[i] = parts[i] * 10 + (text[k] - '0');
    }
  const int64_t candidate = daysFromCivil(parts[0], parts[1], parts[2]);
  // A day past the month's end (or a month 13) comes back as another name.
  if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || dayName(candidate) != text) return false;
  day = candidate;
  return true;
}

uint32_t dailySeed(int64_t day) {
  // The finaliser of SplitMix64: every bit of the day number reaches every bit of the seed.
  uint64_t z = static_cast<uint64_t>(day) + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<uint32_t>(z ^ (z >> 32));
}

int64_t todayUtc() { return utcDayOf(inputSource()->calendarSeconds()); }
