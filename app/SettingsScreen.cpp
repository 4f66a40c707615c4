#include "app/SettingsScreen.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>

#include "app/Application.h"
#include "app/CacheWarmUp.h"
#include "app/ControlsScreen.h"
#include "app/Display.h"
#include "app/Settings.h"
#include "base/Input.h"
#include "base/Sound.h"
#include "render/FrameControl.h"
#include "render/RaceRenderer.h"
#include "render/TextRenderer.h"

namespace {

using Game::TextLine;

const glm::vec3 kWhite(1.0f);
const glm::vec3 kGold(1.0f, 0.8f, 0.2f);
const glm::vec3 kGrey(0.75f);
const glm::vec3 kTitleGrey(0.34f);

constexpr int kLineCount = static_cast<int>(SettingsLine::Count);
const char* const kLabels[kLineCount] = {"Display",        "Size",          "Quality",   "Music volume",
                                         "Effects volume", "Vertical sync", "Frame time",     "Motion blur",
                                         // The player's controls.
                                         "Debug keys",     "Steering",      "Controls"};

const std::vector<std::pair<int, int>> kWindowSizes = {{1024, 600}, {1280, 720}, {1366, 768}, {1600, 900},
                                                       {1920, 1080}};

// The key's state at the last look, so a key acts once per press.
struct KeyEdge {
  int key;
  bool wasDown = true;  // a key already held when the screen opens does not act
  bool pressed() {
    const bool down = isKeyDown(key);
    const bool result = down && !wasDown;
    wasDown = down;
    return result;
  }
};

bool sWasDown = true;

void ensureTextRenderer() {
  if (fontShader == nullptr) initTextRenderer(framebufferWidth, framebufferHeight);
}

int step(int value, int direction, int lowest, int highest, int by) {
  return std::clamp(value + direction * by, lowest, highest);
}

}  // namespace

std::vector<std::pair<int, int>> sizeChoices(bool fullscreen) {
  std::vector<std::pair<int, int>> sizes;
  if (fullscreen) {
    GLFWmonitor* monitor = window != nullptr ? glfwGetPrimaryMonitor() : nullptr;
    int count = 0;
    const GLFWvidmode* modes = monitor != nullptr ? glfwGetVideoModes(monitor, &count) : nullptr;
    for (int i = 0; i < count; ++i) sizes.emplace_back(modes[i].width, modes[i].height);
  } else {
    sizes = kWindowSizes;
  }
  const std::pair<int, int> current = fullscreen
                                          ? std::make_pair(settings.fullscreenWidth, settings.fullscreenHeight)
                                          : std::make_pair(settings.windowedWidth, settings.windowedHeight);
  sizes.push_back(current);
  std::sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) {
    return a.first * a.second != b.first * b.second ? a.first * a.second < b.first * b.second : a < b;
  });
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

void SettingsScreen::move(int direction) {
  selected = static_cast<SettingsLine>(step(static_cast<int>(selected), direction, 0, kLineCount - 1, 1));
}

void SettingsScreen::change(int direction) {
  switch (selected) {
    case SettingsLine::Display:
      settings.fullscreen = !settings.fullscreen;
      displayChosenByPlayer();
      applyDisplayMode();
      break;
    case SettingsLine::Size: {
      const auto sizes = sizeChoices(settings.fullscreen);
      const std::pair<int, int> current(settings.width(), settings.height());
      const int at = static_cast<int>(std::find(sizes.begin(), sizes.end(), current) - sizes.begin());
      const auto chosen = sizes[static_cast<size_t>(step(at, direction, 0, static_cast<int>(sizes.size()) - 1, 1))];
      (settings.fullscreen ? settings.fullscreenWidth : settings.windowedWidth) = chosen.first;
      (settings.fullscreen ? settings.fullscreenHeight : settings.windowedHeight) = chosen.second;
      displayChosenByPlayer();
      applyDisplayMode();
      break;
    }
    case SettingsLine::Quality:
      settings.quality = static_cast<RenderQuality>(step(static_cast<int>(settings.quality), direction, 0, 2, 1));
      if (raceRenderer() != nullptr)
        raceRenderer()->rebuild(raceRenderer()->width(), raceRenderer()->height(), settings.quality);
      // The programs' code for the passes of the new quality compiles in the title's frames.
      beginRaceWarmUp();
      break;
    case SettingsLine::MusicVolume:
      settings.musicVolume = step(settings.musicVolume, direction, 0, 100, 10);
      SoundSystem::setVolumes(settings.musicVolume, settings.effectsVolume);
      break;
    case SettingsLine::EffectsVolume:
      settings.effectsVolume = step(settings.effectsVolume, direction, 0, 100, 10);
      SoundSystem::setVolumes(settings.musicVolume, settings.effectsVolume);
      break;
    case SettingsLine::VerticalSync:
      settings.vsync = !settings.vsync;
      applyVerticalSync();
      break;
    case SettingsLine::FrameTime:
      settings.frameTimeShown = !settings.frameTimeShown;
      break;
    case SettingsLine::MotionBlur:
      settings.motionBlur = static_cast<MotionBlur>(step(static_cast<int>(settings.motionBlur), direction, 0, 2, 1));
      RenderSettings::motionBlur = settings.motionBlur;
      if (raceRenderer() != nullptr)
        raceRenderer()->rebuild(raceRenderer()->width(), raceRenderer()->height(), settings.quality);
      break;
    // The player's controls.
    case SettingsLine::DebugKeys:
      settings.controls.debugKeys = !settings.controls.debugKeys;
      break;
    case SettingsLine::SteeringSensitivity:
      settings.controls.steeringSensitivity = step(settings.controls.steeringSensitivity, direction, 50, 150, 10);
      break;
    case SettingsLine::Controls:
      controlsWanted = true;
      break;
    case SettingsLine::Count:
      break;
  }
}

std::string SettingsScreen::value(SettingsLine line) {
  auto onOff = [](bool on) { return std::string(on ? "On" : "Off"); };
  switch (line) {
    case SettingsLine::Display:
      return settings.fullscreen ? "Fullscreen" : "Windowed";
    case SettingsLine::Size:
      return std::to_string(settings.width()) + " x " + std::to_string(settings.height());
    case SettingsLine::Quality: {
      std::string name = qualitySettingName(settings.quality);
      name[0] = static_cast<char>(name[0] - 'a' + 'A');
      return name;
    }
    case SettingsLine::MusicVolume:
      return std::to_string(settings.musicVolume) + " %";
    case SettingsLine::EffectsVolume:
      return std::to_string(settings.effectsVolume) + " %";
    case SettingsLine::VerticalSync:
      return onOff(settings.vsync);
    case SettingsLine::FrameTime:
      return onOff(settings.frameTimeShown);
    case SettingsLine::MotionBlur:
      if (settings.motionBlur == MotionBlur::AsQuality)
        return std::string("As quality (") + (settings.quality == RenderQuality::High ? "On" : "Off") + ")";
      return onOff(settings.motionBlur == MotionBlur::On);
    // The player's controls.
    case SettingsLine::DebugKeys:
      return onOff(settings.controls.debugKeys);
    case SettingsLine::SteeringSensitivity:
      return std::to_string(settings.controls.steeringSensitivity) + " %";
    case SettingsLine::Controls:
      return "Keys and pad";
    case SettingsLine::Count:
      break;
  }
  return std::string();
}

std::vector<TextLine> SettingsScreen::lines() const {
  const float h = static_cast<float>(framebufferHeight);
  const float s = Game::overlayScale(framebufferWidth, framebufferHeight);
  std::vector<TextLine> out;
  out.push_back({"Settings", 100.0f * s, h - 150.0f * s, 1.2f * s, kWhite});
  for (int i = 0; i < kLineCount; ++i) {
    const SettingsLine line = static_cast<SettingsLine>(i);
    const glm::vec3 colour = line == selected ? kGold : kWhite;
    // The lines share the room between the title and the hints, 75 pixels apart at most.
    const float y = h - (280.0f + std::min(75.0f, 600.0f / static_cast<float>(kLineCount - 1)) * static_cast<float>(i)) * s;
    // The chosen line is marked by more than its colour.
    if (line == selected) out.push_back({">", 55.0f * s, y, 0.8f * s, kGold});
    out.push_back({kLabels[i], 100.0f * s, y, 0.8f * s, colour});
    out.push_back({"<  " + value(line) + "  >", 650.0f * s, y, 0.8f * s, colour});
  }
  out.push_back({"Up/Down: choose    Left/Right: change    Enter or Escape: back", 100.0f * s, 110.0f * s, 0.6f * s, kGrey});
  out.push_back({"F11 or Alt+Enter: fullscreen    F12: screenshot    " + keyName(settings.controls.key(Action::Pause)) +
                     ": pause a race",
                 100.0f * s, 55.0f * s, 0.6f * s, kGrey});
  return out;
}

bool settingsKeyPressed() {
  const bool down = isKeyDown(GLFW_KEY_S);
  const bool pressed = down && !sWasDown;
  sWasDown = down;
  return pressed;
}

void runSettingsScreen() {
  shownScreen = GameScreen::Settings;
  ensureTextRenderer();
  SettingsScreen screen;
  KeyEdge up{GLFW_KEY_UP}, down{GLFW_KEY_DOWN}, left{GLFW_KEY_LEFT}, right{GLFW_KEY_RIGHT};
  KeyEdge enter{GLFW_KEY_ENTER}, escape{GLFW_KEY_ESCAPE};
  for (;;) {
    pollEvents();
    followWindow();
    if (glfwWindowShouldClose(window)) break;
    const bool enterPressed = enter.pressed();
    const bool leave = enterPressed | escape.pressed();
    const bool alt = isKeyDown(GLFW_KEY_LEFT_ALT) || isKeyDown(GLFW_KEY_RIGHT_ALT);
    // The Controls line: Enter opens the controls screen instead of leaving; so do Left and Right.
    if (enterPressed && !alt && screen.selected == SettingsLine::Controls) screen.controlsWanted = true;
    // Alt+Enter switches fullscreen; it does not leave the screen.
    else if (leave && !alt) break;
    if (up.pressed()) screen.move(-1);
    if (down.pressed()) screen.move(1);
    if (left.pressed()) screen.change(-1);
    if (right.pressed()) screen.change(1);
    if (screen.controlsWanted) {
      screen.controlsWanted = false;
      runControlsScreen();
      // The Escape that left the controls screen is no reason to leave this one.
      for (KeyEdge* edge : {&up, &down, &left, &right, &enter, &escape}) edge->wasDown = true;
      continue;
    }
    if (windowMinimised()) {
      waitEvents(0.1);
      continue;
    }
    useFlatDrawState();
    setClearColour(0.0f, 0.0f, 0.0f, 0.0f);
    clearFrame();
    for (const TextLine& line : screen.lines()) renderText(line.text, line.x, line.y, line.scale, line.colour);
    presentFrame();
  }
  keepSettings();
  shownScreen = GameScreen::Title;
  sWasDown = true;
}

void drawSettingsHint() {
  ensureTextRenderer();
  const float s = Game::overlayScale(framebufferWidth, framebufferHeight);
  const std::string hint = "S: Settings";
  const float scale = 0.6f * s;
  renderText(hint, static_cast<float>(framebufferWidth) - textWidth(hint, scale) - 30.0f * s, 30.0f * s, scale,
             kTitleGrey);
}
