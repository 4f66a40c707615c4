#pragma once
// The settings screen, opened from the title with S (a pad's Y) and left with Enter or Escape
// (a pad's A, Start, B or Back) back to the title. Up and Down choose a line, Left and Right
// change it; every change takes effect at once, and leaving writes the settings file when
// something changed (app/Settings.h).
#include <string>
#include <vector>

#include "app/TextLine.h"

struct SettingOption;

// The options the screen shows, top to bottom: the rows of settingOptions() with a label.
const std::vector<const SettingOption*>& settingsScreenOptions();

// The screen's state and its steps, apart from the loop, so a test can walk through it.
class SettingsScreen {
 public:
  // The line the cursor is on, an index into settingsScreenOptions().
  int selected = 0;

  // Up (-1) or Down (+1): the cursor moves, stopping at the first and the last line.
  void move(int direction);
  // Left (-1) or Right (+1) on the selected line: the setting changes and takes effect.
  void change(int direction);
  // Puts the cursor on the line of the option `key` ("graphics.quality"); the key of the line
  // it is on.
  void select(const std::string& key);
  std::string selectedKey() const;
  // The value shown for the line of `key`, e.g. "Windowed", "1280 x 720", "Low", "40 %", "On".
  static std::string value(const std::string& key);
  // What the screen draws at the current picture size (layout as the race overlay's), with the
  // last failed save's line when there is one.
  // Set by change on the Controls line: the loop opens the controls screen.
  bool controlsWanted = false;
  std::vector<Game::TextLine> lines() const;
};

// True on the frame S (or a pad's Y) is first seen down on the title.
bool settingsKeyPressed();
// Runs the screen's loop until the player leaves it or the window is asked to close.
void runSettingsScreen();
// The title's small line that names the settings key, in its lower right corner.
void drawSettingsHint();
