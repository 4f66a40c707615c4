#include "app/Settings.h"

#include <limits.h>
#include <sys/stat.h>
#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

#include "app/AtomicFile.h"
#include "app/BestScore.h"
#include "app/ControlsFile.h"
#include "app/SettingEffects.h"

Settings settings;

namespace {

// Every key read goes through the settings' own bindings.
const bool controlsBound = (useControls(&settings.controls), true);

using Kind = SettingOption::Kind;

// A flag, a number or a choice kept in `member` of Settings.
template <typename T>
SettingOption option(const char* key, Kind kind, T Settings::*member, int fallback, int lowest, int highest) {
  SettingOption o;
  o.key = key;
  o.kind = kind;
  o.fallback = fallback;
  o.lowest = lowest;
  o.highest = highest;
  o.get = [member](const Settings& s) { return static_cast<int>(s.*member); };
  o.set = [member](Settings& s, int value) { s.*member = static_cast<T>(value); };
  return o;
}

SettingOption flag(const char* key, bool Settings::*member, bool fallback) {
  return option(key, Kind::Flag, member, fallback ? 1 : 0, 0, 1);
}

SettingOption number(const char* key, int Settings::*member, int fallback, int lowest, int highest) {
  return option(key, Kind::Number, member, fallback, lowest, highest);
}

template <typename T>
SettingOption choice(const char* key, T Settings::*member, T fallback, std::vector<const char*> names) {
  SettingOption o =
      option(key, Kind::Choice, member, static_cast<int>(fallback), 0, static_cast<int>(names.size()) - 1);
  o.names = std::move(names);
  return o;
}

// With its line on the settings screen.
SettingOption shownAs(SettingOption o, const char* label, void (*effect)() = nullptr) {
  o.label = label;
  o.effect = effect;
  return o;
}

// A number of percent, shown on the screen and stepped there by tens.
SettingOption percent(const char* key, int Settings::*member, int fallback, int lowest, int highest,
                      const char* label, void (*effect)() = nullptr) {
  SettingOption o = shownAs(number(key, member, fallback, lowest, highest), label, effect);
  o.note = "percent";
  o.unit = " %";
  o.screenStep = 10;
  return o;
}

// A line of the screen for a value the controls tables of the file keep (app/ControlsFile.h).
template <typename T>
SettingOption controlsLine(const char* key, Kind kind, const char* label, T Controls::*member, int lowest,
                           int highest) {
  SettingOption o;
  o.key = key;
  o.kind = kind;
  o.fallback = static_cast<int>(Controls().*member);
  o.lowest = lowest;
  o.highest = highest;
  o.label = label;
  o.inFile = false;
  o.get = [member](const Settings& s) { return static_cast<int>(s.controls.*member); };
  o.set = [member](Settings& s, int value) { s.controls.*member = static_cast<T>(value); };
  return o;
}

// The Size line: the fullscreen or the windowed pair, whichever the display uses, stepped through
// sizeChoices (app/SettingEffects.h).
SettingOption sizeLine() {
  SettingOption o;
  o.key = "display.size";
  o.kind = Kind::Number;
  o.fallback = o.lowest = o.highest = 0;
  o.label = "Size";
  o.inFile = false;
  o.get = [](const Settings&) { return 0; };
  o.set = [](Settings&, int) {};
  o.shown = [] { return std::to_string(settings.width()) + " x " + std::to_string(settings.height()); };
  o.step = stepWindowSize;
  return o;
}

// Every option of the game. A new one is a member of Settings and a row here (flag, number,
// percent, choice; shownAs gives it a line on the settings screen); its effect is the row's
// `effect` when a change must act at once, else wherever the game reads the value. A row of a
// new table ("controls.steering") makes that table in the file.
std::vector<SettingOption> makeOptions() {
  std::vector<SettingOption> rows;
  SettingOption display =
      shownAs(flag("display.fullscreen", &Settings::fullscreen, true), "Display", displayChanged);
  display.shownNames = {"Windowed", "Fullscreen"};
  rows.push_back(display);
  rows.push_back(sizeLine());
  rows.push_back(
      number("display.fullscreen_width", &Settings::fullscreenWidth, 1920, kSmallestSide, kLargestSide));
  rows.push_back(
      number("display.fullscreen_height", &Settings::fullscreenHeight, 1080, kSmallestSide, kLargestSide));
  rows.push_back(number("display.window_width", &Settings::windowedWidth, 1280, kSmallestSide, kLargestSide));
  rows.push_back(
      number("display.window_height", &Settings::windowedHeight, 720, kSmallestSide, kLargestSide));
  rows.push_back(
      shownAs(choice("graphics.quality", &Settings::quality, RenderQuality::High, {"low", "medium", "high"}),
              "Quality", qualityChanged));
  rows.push_back(
      percent("sound.music_volume", &Settings::musicVolume, 100, 0, 100, "Music volume", volumesChanged));
  rows.push_back(percent("sound.effects_volume", &Settings::effectsVolume, 100, 0, 100, "Effects volume",
                         volumesChanged));
  rows.push_back(
      shownAs(flag("display.vsync", &Settings::vsync, true), "Vertical sync", verticalSyncChanged));
  rows.push_back(shownAs(flag("overlay.frame_time", &Settings::frameTimeShown, false), "Frame time"));
  rows.push_back(shownAs(flag("race.auto_rescue", &Settings::autoRescue, true), "Auto rescue"));
  rows.push_back(shownAs(flag("camera.level_horizon", &Settings::levelHorizon, false), "Level horizon"));
  // In the file only: the screen has no room left for it.
  rows.push_back(flag("overlay.first_race_hint", &Settings::firstRaceHint, true));
  SettingOption blur = shownAs(
      choice("graphics.motion_blur", &Settings::motionBlur, MotionBlur::AsQuality, {"quality", "off", "on"}),
      "Motion blur", motionBlurChanged);
  blur.shown = [] {
    if (settings.motionBlur == MotionBlur::AsQuality)
      return std::string("As quality (") + (settings.quality == RenderQuality::High ? "On" : "Off") + ")";
    return std::string(settings.motionBlur == MotionBlur::On ? "On" : "Off");
  };
  rows.push_back(blur);
  // The player's controls: kept in the file's [controls] table with the bindings.
  rows.push_back(controlsLine("controls.debug_keys", Kind::Flag, "Debug keys", &Controls::debugKeys, 0, 1));
  SettingOption steering = controlsLine("controls.steering_sensitivity", Kind::Number, "Steering",
                                        &Controls::steeringSensitivity, 50, 150);
  steering.unit = " %";
  steering.screenStep = 10;
  rows.push_back(steering);
  // Opens the controls screen (app/ControlsScreen.h) rather than changing a value.
  SettingOption keys = controlsLine("controls.keys", Kind::Flag, "Controls", &Controls::debugKeys, 0, 1);
  keys.shown = [] { return std::string("Keys and pad"); };
  keys.step = [](int) {};
  rows.push_back(keys);
  return rows;
}

// "display.vsync" -> "display" and "vsync".
std::string tableOf(const char* key) {
  const char* dot = std::strchr(key, '.');
  return std::string(key, static_cast<size_t>(dot - key));
}
const char* nameOf(const char* key) { return std::strchr(key, '.') + 1; }

// What the file holds, or will hold once written: read by startSettings, updated by keepSettings.
Settings kept;
// The command line chose this run's display; the file keeps its own until the player changes it.
bool displayFromCommandLine = false;
// The file existed but could not be read: it is not written over for the rest of the run.
bool savingRefused = false;
// The settings of the last write that failed, and what it printed: the same settings are not
// tried again, so a folder that cannot be written costs one line.
bool lastSaveFailed = false;
Settings failedSettings;
std::string saveProblem;

// A key or a table header of more parts than this is not one of ours, and would nest the TOML
// reader's calls deep enough to run out of stack.
constexpr int kMostKeyParts = 16;

// Finds a dotted key or a table header of more than kMostKeyParts parts: counts the dots between
// bare or quoted key parts, outside strings and comments. False with the line's number in `line`.
bool keysShallow(const std::string& text, int& line) {
  line = 1;
  int dots = 0;
  size_t i = 0;
  const size_t n = text.size();
  auto skipString = [&](char quote) {
    const bool multi = text.compare(i, 3, std::string(3, quote)) == 0;
    i += multi ? 3 : 1;
    while (i < n) {
      if (quote == '"' && text[i] == '\\') {
        i += 2;
        continue;
      }
      if (text[i] == '\n') {
        if (!multi) return;  // the line's end is counted by the caller
        ++line;
      }
      if (text[i] == quote && (!multi || text.compare(i, 3, std::string(3, quote)) == 0)) {
        i += multi ? 3 : 1;
        return;
      }
      ++i;
    }
  };
  while (i < n) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      skipString(c);
      continue;
    }
    if (c == '#') {
      while (i < n && text[i] != '\n') ++i;
      continue;
    }
    if (c == '.') {
      if (++dots > kMostKeyParts - 1) return false;
    } else if (c == '\n') {
      ++line;
      dots = 0;
    } else if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ' ||
                 c == '\t')) {
      dots = 0;
    }
    ++i;
  }
  return true;
}

// Sizes a value of the file may hold but that no window can have are taken back to the defaults,
// in pairs, one line each.
void keepSizesTheDisplayCanMake(Settings& values, const std::string& path) {
  const Settings defaults;
  const struct {
    const char* width;
    const char* height;
    int Settings::*w;
    int Settings::*h;
  } pairs[] = {
      {"display.fullscreen_width", "display.fullscreen_height", &Settings::fullscreenWidth,
       &Settings::fullscreenHeight},
      {"display.window_width", "display.window_height", &Settings::windowedWidth, &Settings::windowedHeight}};
  for (const auto& p : pairs) {
    if (displayCanMake(values.*p.w, values.*p.h)) continue;
    std::cout << path << ": ignoring " << p.width << " = " << values.*p.w << " and " << p.height << " = "
              << values.*p.h << " (larger than the display can make), using " << defaults.*p.w << " x "
              << defaults.*p.h << std::endl;
    values.*p.w = defaults.*p.w;
    values.*p.h = defaults.*p.h;
  }
}

// Why `text` is no settings file at all ("" when it is one, parsed into `table`).
std::string whyNotSettings(const std::string& text, const std::string& path, toml::table& table) {
  if (text.size() > kLargestSettingsFile)
    return "larger than " + std::to_string(kLargestSettingsFile / 1024) + " KiB";
  int line = 0;
  if (!keysShallow(text, line))
    return "a key of more than " + std::to_string(kMostKeyParts) + " parts at line " + std::to_string(line);
  try {
    table = toml::parse(text, path);
  } catch (const toml::parse_error& error) {
    std::ostringstream why;
    why << error.description() << " at line " << error.source().begin.line;
    return why.str();
  }
  return std::string();
}

// The file's path with its links followed, so a write replaces what the link points at rather
// than the link; `path` itself when it is no link; "" when it is a link to nothing.
std::string followedPath(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return std::string();
  return resolved;
}

bool refuseSaving(const std::string& message) {
  saveProblem = message;
  std::cout << message << std::endl;
  return false;
}

}  // namespace

const std::vector<SettingOption>& settingOptions() {
  static const std::vector<SettingOption> rows = makeOptions();
  return rows;
}

const SettingOption* findSettingOption(const std::string& key) {
  for (const SettingOption& o : settingOptions())
    if (key == o.key) return &o;
  return nullptr;
}

std::string SettingOption::fileText(int value) const {
  switch (kind) {
    case Kind::Flag:
      return value != 0 ? "true" : "false";
    case Kind::Choice:
      return names[static_cast<size_t>(std::clamp(value, lowest, highest))];
    case Kind::Number:
      break;
  }
  return std::to_string(value);
}

std::string SettingOption::screenText(int value) const {
  if (!shownNames.empty()) return shownNames[static_cast<size_t>(std::clamp(value, lowest, highest))];
  switch (kind) {
    case Kind::Flag:
      return value != 0 ? "On" : "Off";
    case Kind::Choice: {
      std::string name = fileText(value);
      if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
      return name;
    }
    case Kind::Number:
      break;
  }
  return std::to_string(value) + (unit != nullptr ? unit : "");
}

Settings::Settings() {
  for (const SettingOption& o : settingOptions())
    if (o.inFile) o.set(*this, o.fallback);
}

bool Settings::operator==(const Settings& other) const {
  for (const SettingOption& o : settingOptions())
    if (o.inFile && o.get(*this) != o.get(other)) return false;
  return controls == other.controls;
}

bool displayCanMake(long long width, long long height) {
  return width > 0 && height > 0 && width <= kLargestWindowSide && height <= kLargestWindowSide &&
         width * height <= kLargestWindowPixels;
}

std::string settingsFolder() { return playerFolder("XDG_CONFIG_HOME", ".config"); }

std::string settingsFile() {
  const std::string folder = settingsFolder();
  return folder.empty() ? folder : folder + "/settings.toml";
}

const char* qualitySettingName(RenderQuality quality) {
  const SettingOption* o = findSettingOption("graphics.quality");
  const int index = std::clamp(static_cast<int>(quality), o->lowest, o->highest);
  return o->names[static_cast<size_t>(index)];
}

bool parseQualitySetting(const std::string& text, RenderQuality& quality) {
  const SettingOption* o = findSettingOption("graphics.quality");
  for (size_t i = 0; i < o->names.size(); ++i) {
    if (text == o->names[i]) {
      quality = static_cast<RenderQuality>(i);
      return true;
    }
  }
  return false;
}

const char* motionBlurSettingName(MotionBlur blur) {
  return blur == MotionBlur::On ? "on" : blur == MotionBlur::Off ? "off" : "quality";
}

bool parseMotionBlurSetting(const std::string& text, MotionBlur& blur) {
  for (MotionBlur b : {MotionBlur::AsQuality, MotionBlur::Off, MotionBlur::On}) {
    if (text == motionBlurSettingName(b)) {
      blur = b;
      return true;
    }
  }
  return false;
}

Settings parseSettings(const std::string& text, const std::string& path, bool* recognised) {
  Settings values;
  toml::table table;
  const std::string why = whyNotSettings(text, path, table);
  if (recognised != nullptr) *recognised = why.empty();
  if (!why.empty()) {
    std::cout << path << ": not a settings file (" << why << "), using the default settings" << std::endl;
    return values;
  }
  for (const SettingOption& o : settingOptions()) {
    if (!o.inFile) continue;
    const toml::node* node = table.at_path(o.key).node();
    if (node == nullptr) continue;
    bool valid = false;
    int value = 0;
    if (o.kind == Kind::Flag && node->is_boolean()) {
      value = node->as_boolean()->get() ? 1 : 0;
      valid = true;
    } else if (o.kind == Kind::Number && node->is_integer()) {
      const int64_t n = node->as_integer()->get();
      valid = n >= o.lowest && n <= o.highest;
      value = valid ? static_cast<int>(n) : 0;
    } else if (o.kind == Kind::Choice && node->is_string()) {
      const auto found = std::find(o.names.begin(), o.names.end(), node->as_string()->get());
      valid = found != o.names.end();
      value = static_cast<int>(found - o.names.begin());
    }
    if (valid) {
      o.set(values, value);
      continue;
    }
    std::ostringstream shown;
    node->visit([&](const auto& v) { shown << v; });
    std::cout << path << ": ignoring " << o.key << " = " << shown.str() << " (not a valid value), using "
              << o.fileText(o.get(values)) << std::endl;
  }
  keepSizesTheDisplayCanMake(values, path);
  values.controls = readControls(table, path);
  return values;
}

std::string formatSettings(const Settings& values) {
  std::ostringstream out;
  out << "# Vortrack's settings, written by the game; the settings screen changes them.\n";
  std::vector<std::string> tables;
  for (const SettingOption& o : settingOptions())
    if (o.inFile && std::find(tables.begin(), tables.end(), tableOf(o.key)) == tables.end())
      tables.push_back(tableOf(o.key));
  for (const std::string& table : tables) {
    out << "\n[" << table << "]\n";
    for (const SettingOption& o : settingOptions()) {
      if (!o.inFile || tableOf(o.key) != table) continue;
      const std::string text = o.fileText(o.get(values));
      out << nameOf(o.key) << " = " << (o.kind == Kind::Choice ? "\"" + text + "\"" : text);
      if (o.kind == Kind::Choice) {
        out << "  #";
        for (size_t i = 0; i < o.names.size(); ++i)
          out << (i == 0 ? " " : i + 1 == o.names.size() ? " or " : ", ") << o.names[i];
      } else if (o.note != nullptr) {
        out << "  # " << o.note;
      }
      out << "\n";
    }
  }
  out << formatControls(values.controls);
  return out.str();
}

Settings loadSettings(const std::string& path, SettingsFileState* state) {
  if (state != nullptr) *state = SettingsFileState::Missing;
  if (path.empty()) return Settings();
  std::string text, why;
  switch (readDataFile(path, kLargestSettingsFile, text, why)) {
    case FileRead::Missing:
      return Settings();
    case FileRead::Unreadable:
      if (state != nullptr) *state = SettingsFileState::Unreadable;
      std::cout << path << ": cannot be read (" << why << "), using the default settings; it is left as it is"
                << std::endl;
      return Settings();
    case FileRead::Read:
      break;
  }
  bool recognised = false;
  Settings values = parseSettings(text, path, &recognised);
  if (state != nullptr) *state = recognised ? SettingsFileState::Read : SettingsFileState::Unrecognised;
  return values;
}

bool saveSettings(const Settings& values) {
  const std::string folder = settingsFolder();
  if (folder.empty())
    return refuseSaving("Could not save the settings: neither XDG_CONFIG_HOME nor HOME is set");
  const std::string link = folder + "/settings.toml";
  const std::string file = followedPath(link);
  if (file.empty())
    return refuseSaving("Not saving the settings: " + link + " is a link to nothing; it is left as it is");
  // Looked at again: the player may have edited it meanwhile.
  std::string text, why;
  const FileRead found = readDataFile(file, kLargestSettingsFile, text, why);
  if (found == FileRead::Unreadable)
    return refuseSaving("Not saving the settings over " + file + ": " + why + "; it is left as it is");
  toml::table ignored;
  const bool recognised = found != FileRead::Read || whyNotSettings(text, file, ignored).empty();
  const std::string where = file.substr(0, file.rfind('/'));
  const std::string name = file.substr(file.rfind('/') + 1);
  if (!recognised && !moveDataFileAside(file, "settings file", "the settings")) {
    saveProblem = "Could not save the settings: " + file + " could not be moved aside";
    return false;
  }
  if (replaceFileAtomically(where, name, formatSettings(values), why)) {
    saveProblem.clear();
    return true;
  }
  return refuseSaving("Could not save the settings in " + why);
}

const std::string& settingsSaveProblem() { return saveProblem; }

void startSettings(bool commandLineGiven, int width, int height, bool fullscreen) {
  SettingsFileState state = SettingsFileState::Missing;
  kept = loadSettings(settingsFile(), &state);
  savingRefused = state == SettingsFileState::Unreadable;
  lastSaveFailed = false;
  saveProblem.clear();
  settings = kept;
  RenderSettings::motionBlur = settings.motionBlur;
  displayFromCommandLine = commandLineGiven;
  if (!commandLineGiven) return;
  settings.fullscreen = fullscreen;
  if (fullscreen) {
    settings.fullscreenWidth = width;
    settings.fullscreenHeight = height;
  } else {
    settings.windowedWidth = width;
    settings.windowedHeight = height;
  }
}

void displayChosenByPlayer() { displayFromCommandLine = false; }

void keepSettings() {
  Settings next = settings;
  if (displayFromCommandLine) {
    next.fullscreen = kept.fullscreen;
    next.fullscreenWidth = kept.fullscreenWidth;
    next.fullscreenHeight = kept.fullscreenHeight;
    next.windowedWidth = kept.windowedWidth;
    next.windowedHeight = kept.windowedHeight;
  }
  if (next == kept || (lastSaveFailed && next == failedSettings)) return;
  if (savingRefused) {
    // Said once; the player's file stays as it is for the rest of the run.
    if (!lastSaveFailed)
      refuseSaving("Not saving the settings over " + settingsFile() +
                   ", which could not be read; it is left as it is");
    lastSaveFailed = true;
    failedSettings = next;
    return;
  }
  lastSaveFailed = !saveSettings(next);
  if (lastSaveFailed)
    failedSettings = next;
  else
    kept = next;
}
