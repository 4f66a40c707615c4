#include "RaceBench.h"

#include <cstdio>

bool runRaceBench(ScriptedInput& input, BenchSummary& summary, CsvLog& csv) {
  (void)input;
  (void)summary;
  (void)csv;
  std::printf("vortrack_bench: this build has no race to play yet; use --menu\n");
  return false;
}
