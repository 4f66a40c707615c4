#pragma once
// The two ways to race, chosen on the title: Endless, a new track each race (its seed is a draw
// from rand()), and Daily, the track of the calendar day in UTC, the same for every player that
// day and a new one the next. A day is named by its number since 1970-01-01 (day 0) and written
// as "YYYY-MM-DD".
#include <cstdint>
#include <string>

enum class RaceMode { Endless, Daily };

// "Endless" or "Daily".
const char* raceModeName(RaceMode mode);

// The UTC day of a moment given in seconds since 1970-01-01 00:00 UTC (negative before).
int64_t utcDayOf(int64_t secondsSinceEpoch);
// The day as "YYYY-MM-DD" (proleptic Gregorian calendar).
std::string dayName(int64_t day);
// The day that "YYYY-MM-DD" names; false for anything else (a date that does not exist included).
bool parseDayName(const std::string& text, int64_t& day);

// The daily track's seed: a fixed mix of the day's number, so neighbouring days get unrelated
// tracks.
uint32_t dailySeed(int64_t day);

// Today in UTC, from the input seam's calendar clock.
int64_t todayUtc();
