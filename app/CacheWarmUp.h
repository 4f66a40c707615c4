#pragma once
// Everything a race builds, loaded and compiled before the first race: the track's caches
// (world/Warmup.h), the worlds with their skies, the ship's model, and every program compiled for
// every pass a race draws it in (the software driver compiles a program's code for each pass's
// state on its first draw there), so that streaming a piece, the first piece of a world and a
// portal neither read a file nor compile a shader inside a race frame.
//
// The work is a list of steps, so that the title shows before it and stays animated while it
// runs: beginRaceWarmUp queues them (the title menu's set-up, after the render targets took
// their texture units), continueRaceWarmUp runs some in each title frame, and finishRaceWarmUp
// runs whatever is left before a race is built. The steps draw nothing from rand() and leave the
// render state, the active camera, the scene light, the current worlds and the bound
// framebuffer's contents to the next frame's clear. Main thread only, with the game's context
// current.

// Queues every step from the first, dropping any still queued: after a change of the render
// quality, or a shutdown that emptied the caches, the steps run again (cheaply where the caches
// are still full) and compile what the new state needs.
void beginRaceWarmUp();
// Runs queued steps, at least one, until `budgetSeconds` of wall-clock time have passed (a step
// is never cut). True once nothing is left.
bool continueRaceWarmUp(double budgetSeconds);
// Runs every step still queued.
void finishRaceWarmUp();
// Whether a warm-up was queued and has run to its end.
bool raceCachesWarm();
// beginRaceWarmUp, then finishRaceWarmUp.
void warmRaceCaches();
