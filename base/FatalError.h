#pragma once
#include <string>

// Writes `message` and a line end to standard output, waits for Enter when both standard input
// and standard output are a terminal (a script, CI or a test runner never waits), and ends the
// process with exit status 1.
[[noreturn]] void fatalError(const std::string& message);

// Called first by fatalError when set, so the application can get its window out of the way
// (a fullscreen window would hide the message and take the keyboard). Written only by the
// window's opening and shutdown (app/Application.cpp); read only by fatalError. Null clears it.
void setBeforeFatalMessage(void (*callback)());

// The console pause of the fatal paths: prompts and waits for Enter on a terminal only, as above.
void pauseConsole();
