#pragma once
// The player's settings, kept across runs in "$XDG_CONFIG_HOME/vortrack/settings.toml", or
// "~/.config/vortrack/settings.toml" when XDG_CONFIG_HOME is unset, empty or not an absolute
// path. A TOML file of four tables:
//
//   [display]  fullscreen = true, fullscreen_width = 1920, fullscreen_height = 1080,
//              window_width = 1280, window_height = 720, vsync = true
//   [graphics] quality = "low" | "medium" | "high", motion_blur = "quality" | "on" | "off"
//   [sound]    music_volume = 0..100, effects_volume = 0..100 (percent)
//   [overlay]  frame_time = false
//   [controls] the keys and pad controls of each player action, the debug keys and the steering
//              sensitivity (app/ControlsFile.h)
//
// What callers rely on: the game always starts. A missing file gives the defaults (1920 x 1080
// fullscreen, high quality, full volume). A key the game does not know is ignored; a value of the
// wrong type or out of range costs one line naming the file, the key and the value, and that
// setting keeps its default; a file that cannot be read or parsed costs one line and gives the
// defaults. The file is written whole and atomically (app/AtomicFile.h), only when what it should
// hold changed.
#include <string>

#include "base/Controls.h"
#include "render/RaceRenderer.h"
#include "render/RenderSettings.h"

struct Settings {
  bool fullscreen = true;
  // The monitor mode asked for in fullscreen, and the window's size otherwise, in screen pixels.
  int fullscreenWidth = 1920;
  int fullscreenHeight = 1080;
  int windowedWidth = 1280;
  int windowedHeight = 720;
  bool vsync = true;
  RenderQuality quality = RenderQuality::High;
  // As the quality has it, or on or off at any quality.
  MotionBlur motionBlur = MotionBlur::AsQuality;
  int musicVolume = 100;    // percent
  int effectsVolume = 100;  // percent
  bool frameTimeShown = false;
  // The bindings, the debug keys and the steering sensitivity; what controls() reads.
  Controls controls;

  // The size of the mode in use.
  int width() const { return fullscreen ? fullscreenWidth : windowedWidth; }
  int height() const { return fullscreen ? fullscreenHeight : windowedHeight; }

  bool operator==(const Settings& other) const;
  bool operator!=(const Settings& other) const { return !(*this == other); }
};

// The sides a window or mode may have here; larger or smaller values in the file are bad values.
constexpr int kSmallestSide = 200;
constexpr int kLargestSide = 16384;

// The settings in effect this run. Set by startSettings (file and command line), changed by the
// settings screen, F2, F11 and window resizes; read by the window, the renderer, the sound and
// the race.
extern Settings settings;

// The folder and the file for the current environment; empty when neither XDG_CONFIG_HOME nor
// HOME names a folder.
std::string settingsFolder();
std::string settingsFile();

// "low", "medium", "high", and the reverse (false for anything else).
const char* qualitySettingName(RenderQuality quality);
bool parseQualitySetting(const std::string& text, RenderQuality& quality);
// "quality", "off", "on", and the reverse.
const char* motionBlurSettingName(MotionBlur blur);
bool parseMotionBlurSetting(const std::string& text, MotionBlur& blur);

// The settings in `text` read as the file `path` (the name only goes into the lines printed).
Settings parseSettings(const std::string& text, const std::string& path);
// The file's text for `values`.
std::string formatSettings(const Settings& values);

// Reads `path` as described above.
Settings loadSettings(const std::string& path);
// Writes `values` to the settings file; false after one line when it could not.
bool saveSettings(const Settings& values);

// Start of a run: `settings` from the file, then the display from the command line when it gave
// one (width, height, fullscreen). Such a display holds for this run only: the file keeps its
// own until the player changes the display in the game.
void startSettings(bool commandLineGiven, int width, int height, bool fullscreen);
// The player changed the display (the settings screen, F11 or a resize of the window): from now
// on the file follows `settings` for the display too.
void displayChosenByPlayer();
// Writes the file when what it should hold changed since it was read or last written.
void keepSettings();
