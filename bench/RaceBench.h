#pragma once
// The racing part of the bench: starts each race from the title menu as a player does (Space,
// then the title animation), plays it through the game's own race code with the keys held by the
// autopilot and a simulated clock, ends it with Escape after the asked number of frames or
// pieces, passes the score screen with a fresh Escape, and records every frame.
#include "Report.h"

class ScriptedInput;

// Plays summary.options.races races with `input` installed as the game's input source; fills
// summary (frames, races, memory after the first race) and the CSV log.
void runRaceBench(ScriptedInput& input, BenchSummary& summary, CsvLog& csv);
