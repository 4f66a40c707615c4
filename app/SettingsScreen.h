#pragma once
// The settings screen, opened from the title with S (a pad's Y) and left with Enter or Escape
// (a pad's A, Start, B or Back) back to the title. Up and Down choose a line, Left and Right
// change it; every change takes effect at once, and leaving writes the settings file when
// something changed (app/Settings.h).
#include <string>
#include <vector>

#include "app/RaceGame.h"

// The lines the screen shows, top to bottom.
enum class SettingsLine {
  Display,
  Size,
  Quality,
  MusicVolume,
  EffectsVolume,
  VerticalSync,
  FrameTime,
  MotionBlur,
  // The player's controls: the race's debug keys, the steering sensitivity, and the controls
  // screen (app/ControlsScreen.h), which Enter, Left or Right opens.
  DebugKeys,
  SteeringSensitivity,
  Controls,
  Count
};

// The screen's state and its steps, apart from the loop, so a test can walk through it.
class SettingsScreen {
 public:
  // The line the cursor is on.
  SettingsLine selected = SettingsLine::Display;

  // Up (-1) or Down (+1): the cursor moves, stopping at the first and the last line.
  void move(int direction);
  // Left (-1) or Right (+1) on the selected line: the setting changes and takes effect.
  void change(int direction);
  // Set by change on the Controls line: the loop opens the controls screen.
  bool controlsWanted = false;
  // The value shown for a line, e.g. "Windowed", "1280 x 720", "Low", "40 %", "On".
  static std::string value(SettingsLine line);
  // What the screen draws at the current picture size (layout as the race overlay's).
  std::vector<Game::TextLine> lines() const;
};

// The sizes Left and Right step through on the Size line: the primary monitor's modes in
// fullscreen, a few common window sizes otherwise (and the current size when it is none of them),
// smallest first.
std::vector<std::pair<int, int>> sizeChoices(bool fullscreen);

// True on the frame S (or a pad's Y) is first seen down on the title.
bool settingsKeyPressed();
// Runs the screen's loop until the player leaves it or the window is asked to close.
void runSettingsScreen();
// The title's small line that names the settings key, in its lower right corner.
void drawSettingsHint();
