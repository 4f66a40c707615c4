#pragma once
// Talks to a test's X server as a window manager would, for what xdotool cannot do.
#include <string>

namespace testsupport {

// Asks the window politely to close, as a window manager's close button does (a WM_DELETE_WINDOW
// client message). Returns false when the display or the window cannot be reached.
bool requestWindowClose(const std::string& display, unsigned long window);

}  // namespace testsupport
