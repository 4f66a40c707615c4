#pragma once
// The player's settings, kept across runs in "$XDG_CONFIG_HOME/vortrack/settings.toml", or
// "~/.config/vortrack/settings.toml" when XDG_CONFIG_HOME is unset, empty or not an absolute
// path. A TOML file of tables, one key per option (settingOptions() below), for example:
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
// setting keeps its default; so does a window or mode size no display can make. A file that
// cannot be read or parsed costs one line and gives the defaults, and the player's file is never
// lost to a write, by the rules of the score files (app/BestScore.h): one that exists but cannot
// be read is left as it is and not written for the rest of the run; one that reads but is not a
// settings file (it does not parse, is larger than kLargestSettingsFile, or has a key of too many
// parts) is moved aside to "settings.toml.unrecognised" by the first write. The file is written
// whole and atomically (app/AtomicFile.h), only when what it should hold changed; when it is a
// link, the file it points at is replaced and the link kept.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/Controls.h"
#include "render/RaceRenderer.h"
#include "render/RenderSettings.h"

// The values of the options. Their defaults, their keys in the file, their ranges and how the
// settings screen shows them are the rows of settingOptions(); a default-made Settings holds
// every row's default.
struct Settings {
  Settings();

  bool fullscreen;
  // The monitor mode asked for in fullscreen, and the window's size otherwise, in screen pixels.
  int fullscreenWidth;
  int fullscreenHeight;
  int windowedWidth;
  int windowedHeight;
  bool vsync;
  RenderQuality quality;
  int musicVolume;    // percent
  int effectsVolume;  // percent
  bool frameTimeShown;
  // A ship upside down, or stuck with the throttle held, is put back on the road by itself.
  bool autoRescue;
  // The chase camera keeps the horizon level instead of rolling with the ship.
  bool levelHorizon;
  // The first race of a run shows a short hint on its keys.
  bool firstRaceHint;
  // As the quality has it, or on or off at any quality.
  MotionBlur motionBlur;
  // The bindings, the debug keys and the steering sensitivity; what controls() reads. Kept in
  // the file's [controls] tables (app/ControlsFile.h), not in the rows.
  Controls controls;

  // The size of the mode in use.
  int width() const { return fullscreen ? fullscreenWidth : windowedWidth; }
  int height() const { return fullscreen ? fullscreenHeight : windowedHeight; }

  // Every option of the file compared.
  bool operator==(const Settings& other) const;
  bool operator!=(const Settings& other) const { return !(*this == other); }
};

// One option: where it lives in the file, what it may hold, and its line on the settings screen.
// Every value is carried as an int: a flag as 0 or 1, a choice as its index in `names`.
struct SettingOption {
  enum class Kind { Flag, Number, Choice };

  // "table.key" in the file; a line of the screen that is no key of the file (the size, which
  // stands for the fullscreen or the windowed pair) has `inFile` false.
  const char* key;
  Kind kind;
  int fallback;  // the default
  int lowest;    // the range a value of the file must lie in (a flag: 0 to 1; a choice: the names)
  int highest;
  // A choice's words in the file ("low", "medium", "high").
  std::vector<const char*> names;
  // Written after the value in the file ("percent"); may be null.
  const char* note = nullptr;

  // The line on the settings screen; null for an option the screen does not show.
  const char* label = nullptr;
  // What the screen shows for each value of a flag or a choice ("Off", "On"); empty: "On"/"Off"
  // for a flag, the capitalised name for a choice.
  std::vector<const char*> shownNames;
  // After a number on the screen ("%").
  const char* unit = nullptr;
  // How far Left or Right moves a number on the screen.
  int screenStep = 1;
  // What a change on the screen does at once beyond setting the value (the window follows, the
  // sound changes volume); may be null.
  void (*effect)() = nullptr;

  // The value in a Settings, and its change.
  std::function<int(const Settings&)> get;
  std::function<void(Settings&, int)> set;

  // A screen line that is no key of the file: its own way of stepping and of being shown.
  bool inFile = true;
  std::function<void(int direction)> step;
  std::function<std::string()> shown;

  // The value as the file spells it ("true", "1280", "high"; a choice unquoted).
  std::string fileText(int value) const;
  // The value as the screen shows it ("On", "40 %", "Medium").
  std::string screenText(int value) const;
};

// Every option, in the order the settings screen lists the ones it shows; the file groups them
// by table, in the order each table first comes here.
const std::vector<SettingOption>& settingOptions();
// The option of `key`, or null.
const SettingOption* findSettingOption(const std::string& key);

// The sides a window or mode may have here; larger or smaller values in the file are bad values.
constexpr int kSmallestSide = 200;
constexpr int kLargestSide = 16384;

// The largest window the display can make. X carries sizes as 16-bit numbers: a side beyond
// 32767 comes out another size or as Xlib's BadValue, which ends the program. And the picture of
// a window of 2^28 pixels or more (1 GiB at 4 bytes a pixel) no longer reaches the X server: on
// Mesa's software renderer such a window hangs or aborts in xcb, while 16384 x 12000 still works.
// Fullscreen takes the monitor's mode closest to the size, but GLFW first makes its window at
// the size asked for, so the same limits hold.
constexpr long long kLargestWindowSide = 32767;
constexpr long long kLargestWindowPixels = (1LL << 28) - 1;
bool displayCanMake(long long width, long long height);

// A settings file is a few hundred bytes; nothing beyond this is read.
constexpr size_t kLargestSettingsFile = 64 * 1024;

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
// `recognised`, when given, tells whether the text is a settings file at all (bad values
// within one still are).
Settings parseSettings(const std::string& text, const std::string& path, bool* recognised = nullptr);
// The file's text for `values`.
std::string formatSettings(const Settings& values);

// What became of the file at the last look.
enum class SettingsFileState { Missing, Read, Unrecognised, Unreadable };
// Reads `path` as described above.
Settings loadSettings(const std::string& path, SettingsFileState* state = nullptr);
// Writes `values` to the settings file as described above; false after one line when it could
// not or must not.
bool saveSettings(const Settings& values);
// The line of the last save that failed, for the settings screen; empty once a save worked.
const std::string& settingsSaveProblem();

// Start of a run: `settings` from the file, then the display from the command line when it gave
// one (width, height, fullscreen). Such a display holds for this run only: the file keeps its
// own until the player changes the display in the game.
void startSettings(bool commandLineGiven, int width, int height, bool fullscreen);
// The player changed the display (the settings screen, F11 or a resize of the window): from now
// on the file follows `settings` for the display too.
void displayChosenByPlayer();
// Writes the file when what it should hold changed since it was read or last written. Settings
// that failed to save are not tried again (nor printed again) until they change.
void keepSettings();
