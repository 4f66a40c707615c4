#pragma once
// A stretch of code whose rand() draws must not move the game's own sequence: the endless
// track's seed is drawn from that sequence, so a seeded race stays the same race whatever else
// drew in between (the exhaust warmed out of sight, the sound server's client library).

#include <cstdlib>

// While it lives, rand() draws from a sequence of its own, and the game's sequence continues
// afterwards where it stood. glibc's rand() draws from random()'s state, which initstate switches
// and setstate switches back.
class ScratchRandomSequence {
 public:
  ScratchRandomSequence() : previous_(initstate(1u, state_, sizeof state_)) {}
  ~ScratchRandomSequence() { setstate(previous_); }
  ScratchRandomSequence(const ScratchRandomSequence&) = delete;
  ScratchRandomSequence& operator=(const ScratchRandomSequence&) = delete;

 private:
  char state_[128] = {};
  char* previous_;
};
