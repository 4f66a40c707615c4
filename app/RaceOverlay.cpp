// The race's overlay lines, the score screen's lines and the toggle keys.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "app/Application.h"
#include "app/BestScore.h"
#include "app/RaceGame.h"
#include "base/Sound.h"
#include "base/Input.h"
#include "render/FrameControl.h"
#include "render/MeshSceneObject.h"
#include "render/RenderSettings.h"
#include "render/TextRenderer.h"
#include "render/Texture.h"

namespace Game {

namespace {

std::string formatInt(int value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return buffer;
}

std::string formatScore(int64_t value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%" PRId64, value);
  return buffer;
}

// Pixels from the start of `text` to the end of its last glyph's advance, with the glyphs
// rasterised so far.
float textWidth(const std::string& text, float scale) {
  float width = 0.0f;
  for (char c : text) {
    const auto glyph = glyphTable.find(c);
    if (glyph != glyphTable.end()) width += static_cast<float>(glyph->second.advance >> 6) * scale;
  }
  return width;
}

const glm::vec3 kBlack(0.0f);
const glm::vec3 kWhite(1.0f);
const glm::vec3 kGold(1.0f, 0.8f, 0.2f);
const glm::vec3 kRed(1.0f, 0.3f, 0.25f);

}  // namespace

bool RaceGame::keyPressedOnce(int key) {
  if (isKeyDown(key)) {
    auto found = keyWasDown.find(key);
    if (found != keyWasDown.end() && found->second) return false;
    keyWasDown[key] = true;
    return true;
  }
  keyWasDown[key] = false;
  return false;
}

void RaceGame::toggleKeys() {
  if (keyPressedOnce(GLFW_KEY_P)) trackFrozen = !trackFrozen;
  if (keyPressedOnce(GLFW_KEY_F1)) helpShown = !helpShown;
  if (keyPressedOnce(GLFW_KEY_F2)) frameRateShown = !frameRateShown;
  // F3 and F9 take effect on the next frame's 3D scene (RaceGame::frame).
  if (keyPressedOnce(GLFW_KEY_F3)) wireframe = !wireframe;
  if (keyPressedOnce(GLFW_KEY_F4)) {
    if (RenderSettings::textureFilter == GL_NEAREST)
      RenderSettings::textureFilter = GL_LINEAR;
    else if (RenderSettings::textureFilter == GL_LINEAR)
      RenderSettings::textureFilter = GL_NEAREST;
  }
  if (keyPressedOnce(GLFW_KEY_F5)) {
    static const GLint kCycle[] = {GL_NEAREST,
                                   GL_LINEAR,
                                   GL_NEAREST_MIPMAP_NEAREST,
                                   GL_NEAREST_MIPMAP_LINEAR,
                                   GL_LINEAR_MIPMAP_NEAREST,
                                   GL_LINEAR_MIPMAP_LINEAR};
    constexpr int kCount = sizeof kCycle / sizeof kCycle[0];
    for (int i = 0; i < kCount; ++i) {
      if (RenderSettings::mipmapFilter == kCycle[i]) {
        RenderSettings::mipmapFilter = kCycle[(i + 1) % kCount];
        break;
      }
    }
  }
  if (keyPressedOnce(GLFW_KEY_F7)) {
    // An ended music slot has no pause state to read; its channel may since play an effect.
    if (SoundSystem::isPlaying(SoundSystem::musicChannel)) {
      const bool paused = SoundSystem::isPaused(SoundSystem::musicChannel);
      SoundSystem::setPaused(SoundSystem::musicChannel, !paused);
      SoundSystem::setPaused(SoundSystem::effectsChannel, !paused);
    }
  }
  if (keyPressedOnce(GLFW_KEY_F8)) RenderSettings::cullingEnabled = !RenderSettings::cullingEnabled;
  if (keyPressedOnce(GLFW_KEY_F9)) RenderSettings::transparencyEnabled = !RenderSettings::transparencyEnabled;
  if (keyPressedOnce(GLFW_KEY_V)) ghostHidden = !ghostHidden;
}

std::vector<TextLine> RaceGame::overlayLines(float frameTime) {
  const float h = static_cast<float>(windowHeight);
  const float w = static_cast<float>(windowWidth);
  std::vector<TextLine> lines;
  lines.push_back({"Score: " + formatScore(score), 25.0f, h - 75.0f, 1.0f, kBlack});
  if (helpShown) {
    const char* help[] = {"Press 'ESC' for End Game", "Press 'F1' for Help ON/OFF",
                          "Press 'F2' for Frame Time ON/OFF", "Press 'F3' for Wireframe ON/OFF"};
    float y = h - 150.0f;
    for (const char* text : help) {
      lines.push_back({text, 25.0f, y, 0.7f, kBlack});
      y -= 50.0f;
    }
    lines.push_back({"Press 'F4' Change Texture Sampling (Actual: " + textureFilterName() + ")", 25.0f,
                     h - 350.0f, 0.7f, kBlack});
    lines.push_back({"Press 'F5' Change MipMapping (Actual: " + mipmapFilterName() + ")", 25.0f, h - 400.0f,
                     0.7f, kBlack});
    lines.push_back({"Press 'F7' for Music ON/OFF", 25.0f, h - 450.0f, 0.7f, kBlack});
    lines.push_back({"Press 'F8' for Viewfrustum-Culling (Active: " +
                         formatInt(RenderSettings::cullingEnabled ? 1 : 0) + ")",
                     25.0f, h - 500.0f, 0.7f, kBlack});
    lines.push_back({"Press 'F9' for Transparency ON/OFF", 25.0f, h - 550.0f, 0.7f, kBlack});
    lines.push_back({"Space for Boost", 25.0f, h - 600.0f, 0.7f, kBlack});
    lines.push_back({"Arrow-Keys for Control", 25.0f, h - 650.0f, 0.7f, kBlack});
    lines.push_back({"Drawed Objects: " + formatInt(drawnObjects), 250.0f, h - 700.0f, 0.7f, kBlack});
  }

  // The shown rate is one frame's instantaneous rate, refreshed about every 0.75 s.
  // A zero or negative frame time (a clock that did not move) shows as 0 rather than overflowing.
  const int fps = frameTime > 0.0f ? static_cast<int>(std::min(1.0f / frameTime, 1.0e9f)) : 0;
  if (frameRateTimer > 0.75) {
    shownFrameRate = fps;
    frameRateTimer = 0.0;
  } else {
    frameRateTimer += static_cast<double>(frameTime);
  }
  if (frameRateShown)
    lines.push_back({"Frames/Sec: " + formatInt(shownFrameRate), w - 400.0f, h - 75.0f, 1.0f, kBlack});

  lines.push_back({"Boost:  " + formatInt(static_cast<int>(boost)), 25.0f, 75.0f, 1.0f, kBlack});
  lines.push_back({"Health: " + formatInt(static_cast<int>(health)), 25.0f, 25.0f, 1.0f, kBlack});
  return lines;
}

std::vector<TextLine> RaceGame::scoreScreenLines() const {
  const float h = static_cast<float>(windowHeight);
  std::vector<TextLine> lines = {{"Your Score: " + formatScore(score), 25.0f, h - 200.0f, 1.0f, kWhite},
                                 {"Press ESC to continue...", 25.0f, h - 400.0f, 1.0f, kWhite}};
  // One line, so it still fits beneath the others in a window only 480 pixels high.
  // The daily track's best is the day's best run, the one its ghost replays.
  const int64_t shownBest = mode == RaceMode::Endless ? bestScore : (newBest ? score : ghostRun.score);
  const TextLine best{(mode == RaceMode::Endless ? "Best: " : "Best today: ") + formatScore(shownBest), 25.0f,
                      h - 470.0f, 1.0f, kWhite};
  lines.push_back(best);
  const float besideBest = best.x + textWidth(best.text, best.scale) + 40.0f;
  if (newBest) lines.push_back({"New best!", besideBest, best.y, 1.0f, kGold});
  // Smaller than "New best!", so the longer text still fits a 640-pixel window.
  if (bestNotKept) lines.push_back({"Could not be saved!", besideBest, best.y, 0.7f, kRed});
  return lines;
}

std::vector<TextLine> RaceGame::topTenLines() const {
  const float h = static_cast<float>(windowHeight);
  const float w = static_cast<float>(windowWidth);
  // Laid out for 1080 pixels and scaled with the window's height, in the right half.
  const float unit = h / 1080.0f;
  const float scale = 0.7f * unit;
  const float rowStep = 44.0f * unit;
  const float left = std::max(0.45f * w, w - 940.0f * unit);
  const float columns[4] = {left, left + 100.0f * unit, left + 330.0f * unit, left + 590.0f * unit};
  float y = h - 200.0f * unit;

  std::vector<TextLine> lines;
  lines.push_back({std::string(raceModeName(mode)) + " - top ten", left, y, scale, kWhite});
  for (size_t i = 0; i < topTen.rows.size(); ++i) {
    y -= rowStep;
    const TopTenRow& row = topTen.rows[i];
    const bool thisRace = static_cast<int>(i) == topTen.rank;
    const glm::vec3 colour = thisRace ? kGold : kWhite;
    if (thisRace) lines.push_back({">", left - 40.0f * unit, y, scale, kGold});
    lines.push_back({formatInt(static_cast<int>(i) + 1) + ".", columns[0], y, scale, colour});
    lines.push_back({formatScore(row.score), columns[1], y, scale, colour});
    lines.push_back({formatScore(row.distance) + " m", columns[2], y, scale, colour});
    lines.push_back({formatEndedAt(row.endedAt), columns[3], y, scale, colour});
  }
  return lines;
}

}  // namespace Game
