#pragma once
// The [controls] table of the settings file (app/Settings.h): a key name per action, by the names
// of base/Controls.h, and under [controls.pad] a list of pad controls per action:
//
//   [controls]
//   debug_keys = true
//   steering_sensitivity = 100      # percent, 50 to 150
//   accelerate = "Up"
//   boost = "Space"
//   [controls.pad]
//   accelerate = ["Right trigger", "A"]
//
// The same rules as the file's other keys: without the table every action has the design's
// binding; a name the game does not know, a key it keeps for itself, or a key or pad control
// another action already has costs one line naming the file, the key and the value, and that
// action keeps its default. A key the game does not know is ignored.
#include <toml++/toml.h>

#include <string>

#include "base/Controls.h"

// The controls in a parsed settings file `file`, read as the file `path` (for the lines printed).
Controls readControls(const toml::table& file, const std::string& path);
// The same from the file's text; a text that is not TOML gives the defaults without a line (the
// settings report it). Any text at all may be handed in.
Controls parseControls(const std::string& text, const std::string& path);
// The tables' text for `values`, as the settings file holds it.
std::string formatControls(const Controls& values);
