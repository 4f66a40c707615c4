#pragma once
// Ctrl-C (SIGINT), SIGTERM and SIGHUP close the game the way the window's close button does: the
// handler only records the signal, the next event poll (base/Input.h) turns it into a close
// request on the game's window, the race that runs ends as a closed window ends it (a higher
// score is kept) and the program shuts down. The process then ends by the same signal, so a
// shell or a service manager sees the status it expects (128 + the signal's number).
//
// A second signal while the first is still being handled ends the process at once, so a close
// that cannot be reached (a start-up still loading, a prompt waiting for Enter) never traps the
// player.
#include <csignal>

// 0, or the first close signal received. Written only by the handler (base/CloseSignals.cpp);
// read by the event poll, by endByCloseSignal and by the tests.
int closeSignal();

// Installs the handler for SIGINT, SIGTERM and SIGHUP and clears closeSignal. Also ignores
// SIGPIPE for good, so that printing to a pipe nobody reads any more never ends the game.
void installCloseSignalHandlers();
// Gives the three signals back their default action (the handler stays out of the way of
// whatever runs next).
void restoreDefaultSignalHandlers();
// When a signal asked for the close, ends the process by that signal with its default action;
// otherwise returns. Call after everything is released and flushed.
void endByCloseSignal();
