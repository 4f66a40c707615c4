#include "app/Settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include <toml++/toml.h>

#include "app/AtomicFile.h"
#include "app/ControlsFile.h"

Settings settings;

namespace {

// Every key read goes through the settings' own bindings.
const bool controlsBound = (useControls(&settings.controls), true);

// What the file holds, or will hold once written: read by startSettings, updated by keepSettings.
Settings kept;
// The command line chose this run's display; the file keeps its own until the player changes it.
bool displayFromCommandLine = false;

// Reads the file into `text`; false with `why` set when it exists but cannot be read, and with
// `why` empty when it is missing.
bool readFile(const std::string& path, std::string& text, std::string& why) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    // A file where a folder of the path should be leaves no settings either.
    if (errno != ENOENT && errno != ENOTDIR) why = std::strerror(errno);
    return false;
  }
  // A folder or a device in the file's place is not read (a pipe could stall the start).
  if (!S_ISREG(info.st_mode)) {
    why = "not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = std::strerror(errno);
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    why = "read error";
    return false;
  }
  text = buffer.str();
  return true;
}

// Reads each setting of a parsed file into a Settings, one line for each bad value.
class Reader {
 public:
  Reader(const toml::table& table, const std::string& path) : table_(table), path_(path) {}

  void flag(const char* key, bool& value) {
    const toml::node* node = find(key);
    if (node == nullptr) return;
    if (const auto* b = node->as_boolean())
      value = b->get();
    else
      reject(key, *node, value ? "true" : "false");
  }

  void number(const char* key, int& value, int lowest, int highest) {
    const toml::node* node = find(key);
    if (node == nullptr) return;
    const auto* n = node->as_integer();
    if (n != nullptr && n->get() >= lowest && n->get() <= highest)
      value = static_cast<int>(n->get());
    else
      reject(key, *node, std::to_string(value));
  }

  void motionBlur(const char* key, MotionBlur& value) {
    const toml::node* node = find(key);
    if (node == nullptr) return;
    const auto* s = node->as_string();
    if (s == nullptr || !parseMotionBlurSetting(s->get(), value)) reject(key, *node, motionBlurSettingName(value));
  }

  void quality(const char* key, RenderQuality& value) {
    const toml::node* node = find(key);
    if (node == nullptr) return;
    const auto* s = node->as_string();
    if (s == nullptr || !parseQualitySetting(s->get(), value)) reject(key, *node, qualitySettingName(value));
  }

 private:
  // "display.width" -> the node, or null when the table or the key is missing.
  const toml::node* find(const char* key) const { return table_.at_path(key).node(); }

  void reject(const char* key, const toml::node& node, const std::string& fallback) {
    std::ostringstream shown;
    node.visit([&](const auto& value) { shown << value; });
    std::cout << path_ << ": ignoring " << key << " = " << shown.str() << " (not a valid value), using "
              << fallback << std::endl;
  }

  const toml::table& table_;
  const std::string& path_;
};

}  // namespace

bool Settings::operator==(const Settings& o) const {
  return fullscreen == o.fullscreen && fullscreenWidth == o.fullscreenWidth &&
         fullscreenHeight == o.fullscreenHeight && windowedWidth == o.windowedWidth &&
         windowedHeight == o.windowedHeight && vsync == o.vsync && quality == o.quality && motionBlur == o.motionBlur &&
         musicVolume == o.musicVolume && effectsVolume == o.effectsVolume && frameTimeShown == o.frameTimeShown &&
         controls == o.controls;
}

std::string settingsFolder() {
  return playerFolder("XDG_CONFIG_HOME", ".config");
}

std::string settingsFile() {
  const std::string folder = settingsFolder();
  return folder.empty() ? folder : folder + "/settings.toml";
}

const char* qualitySettingName(RenderQuality quality) {
  switch (quality) {
    case RenderQuality::Low:
      return "low";
    case RenderQuality::Medium:
      return "medium";
    case RenderQuality::High:
      break;
  }
  return "high";
}

bool parseQualitySetting(const std::string& text, RenderQuality& quality) {
  for (RenderQuality q : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High}) {
    if (text == qualitySettingName(q)) {
      quality = q;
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

Settings parseSettings(const std::string& text, const std::string& path) {
  Settings values;
  toml::table table;
  try {
    table = toml::parse(text, path);
  } catch (const toml::parse_error& error) {
    std::cout << path << ": not a settings file (" << error.description() << " at line "
              << error.source().begin.line << "), using the default settings" << std::endl;
    return values;
  }
  Reader read(table, path);
  read.flag("display.fullscreen", values.fullscreen);
  read.number("display.fullscreen_width", values.fullscreenWidth, kSmallestSide, kLargestSide);
  read.number("display.fullscreen_height", values.fullscreenHeight, kSmallestSide, kLargestSide);
  read.number("display.window_width", values.windowedWidth, kSmallestSide, kLargestSide);
  read.number("display.window_height", values.windowedHeight, kSmallestSide, kLargestSide);
  read.flag("display.vsync", values.vsync);
  read.quality("graphics.quality", values.quality);
  read.motionBlur("graphics.motion_blur", values.motionBlur);
  read.number("sound.music_volume", values.musicVolume, 0, 100);
  read.number("sound.effects_volume", values.effectsVolume, 0, 100);
  read.flag("overlay.frame_time", values.frameTimeShown);
  values.controls = readControls(table, path);
  return values;
}

std::string formatSettings(const Settings& v) {
  auto flag = [](bool b) { return b ? "true" : "false"; };
  std::ostringstream out;
  out << "# Vortrack's settings, written by the game; the settings screen changes them.\n"
      << "\n[display]\n"
      << "fullscreen = " << flag(v.fullscreen) << "\n"
      << "fullscreen_width = " << v.fullscreenWidth << "\n"
      << "fullscreen_height = " << v.fullscreenHeight << "\n"
      << "window_width = " << v.windowedWidth << "\n"
      << "window_height = " << v.windowedHeight << "\n"
      << "vsync = " << flag(v.vsync) << "\n"
      << "\n[graphics]\n"
      << "quality = \"" << qualitySettingName(v.quality) << "\"  # low, medium or high\n"
      << "motion_blur = \"" << motionBlurSettingName(v.motionBlur) << "\"  # quality (high only), on or off\n"
      << "\n[sound]\n"
      << "music_volume = " << v.musicVolume << "  # percent\n"
      << "effects_volume = " << v.effectsVolume << "  # percent\n"
      << "\n[overlay]\n"
      << "frame_time = " << flag(v.frameTimeShown) << "\n"
      << formatControls(v.controls);
  return out.str();
}

Settings loadSettings(const std::string& path) {
  if (path.empty()) return Settings();
  std::string text, why;
  if (!readFile(path, text, why)) {
    if (!why.empty()) std::cout << path << ": cannot be read (" << why << "), using the default settings" << std::endl;
    return Settings();
  }
  return parseSettings(text, path);
}

bool saveSettings(const Settings& values) {
  const std::string folder = settingsFolder();
  if (folder.empty()) {
    std::cout << "Could not save the settings: neither XDG_CONFIG_HOME nor HOME is set" << std::endl;
    return false;
  }
  std::string why;
  if (replaceFileAtomically(folder, "settings.toml", formatSettings(values), why)) return true;
  std::cout << "Could not save the settings in " << why << std::endl;
  return false;
}

void startSettings(bool commandLineGiven, int width, int height, bool fullscreen) {
  kept = loadSettings(settingsFile());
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
  if (next == kept) return;
  if (saveSettings(next)) kept = next;
}
