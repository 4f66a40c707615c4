#pragma once
// The controls screen, opened from the settings screen's Controls line: every player action with
// its key and its pad controls, and "Reset to defaults" beneath them. Up and Down choose a line;
// Enter on an action waits for the next key or pad control pressed and binds it (Escape while
// waiting keeps the binding as it was); a key another action has is swapped with it, or refused,
// and a line under the list says which action had it. Escape leaves the screen. Every change is
// in `settings` at once; the settings screen writes the file when it is left.
#include <string>
#include <vector>

#include "app/RaceGame.h"
#include "base/Controls.h"

class ControlsScreen {
 public:
  // The line the cursor is on: an action, or kActionCount for "Reset to defaults".
  int selected = 0;
  // Enter was pressed on an action: the next key or pad control binds it.
  bool waiting = false;
  // What the last step did, shown under the list.
  std::string message;

  // Up (-1) or Down (+1), stopping at the first and the last line.
  void move(int direction);
  // Enter: waits for a binding on an action line, resets every binding on the last line.
  void choose();
  // While waiting: the key or pad control pressed; Escape stops waiting and changes nothing.
  void pressKey(int key);
  void pressPad(int control);
  // What the screen draws at the current picture size.
  std::vector<Game::TextLine> lines() const;
};

// Runs the screen's loop until Escape, or until the window is asked to close.
void runControlsScreen();
