#pragma once
// The racing part of the bench: plays the races the options ask for through the game's own race
// code, with the keys held by the autopilot and the clock simulated, and records every frame.
#include "Report.h"
#include "ScriptedInput.h"

// Plays summary.options.races races; fills summary (frames, races, memory after the first race)
// and the CSV log. Returns false when no race could be played.
bool runRaceBench(ScriptedInput& input, BenchSummary& summary, CsvLog& csv);
