// The race's overlay lines, the score screen's lines and the toggle keys.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "app/Application.h"
#include "app/Display.h"
#include "app/Settings.h"
#include "app/BestScore.h"
#include "app/RaceGame.h"
#include "base/Sound.h"
#include "base/Controls.h"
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
  if (debugKeyActive(GLFW_KEY_P) && keyPressedOnce(GLFW_KEY_P)) trackFrozen = !trackFrozen;
  if (keyPressedOnce(GLFW_KEY_F1)) helpShown = !helpShown;
  if (keyPressedOnce(GLFW_KEY_F2)) {
    frameRateShown = !frameRateShown;
    settings.frameTimeShown = frameRateShown;
  }
  // F3 and F9 take effect on the next frame's 3D scene (RaceGame::frame).
  if (debugKeyActive(GLFW_KEY_F3) && keyPressedOnce(GLFW_KEY_F3)) wireframe = !wireframe;
  if (debugKeyActive(GLFW_KEY_F4) && keyPressedOnce(GLFW_KEY_F4)) {
    if (RenderSettings::textureFilter == GL_NEAREST)
      RenderSettings::textureFilter = GL_LINEAR;
    else if (RenderSettings::textureFilter == GL_LINEAR)
      RenderSettings::textureFilter = GL_NEAREST;
  }
  if (debugKeyActive(GLFW_KEY_F5) && keyPressedOnce(GLFW_KEY_F5)) {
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
    // In a paused race the music is silent anyway: F7 decides whether the resume brings it back.
    if (paused) {
      musicPausedBefore = !musicPausedBefore;
    } else if (SoundSystem::isPlaying(SoundSystem::musicChannel)) {
      const bool musicPaused = SoundSystem::isPaused(SoundSystem::musicChannel);
      SoundSystem::setPaused(SoundSystem::musicChannel, !musicPaused);
      SoundSystem::setPaused(SoundSystem::effectsChannel, !musicPaused);
    }
  }
  if (debugKeyActive(GLFW_KEY_F8) && keyPressedOnce(GLFW_KEY_F8)) RenderSettings::cullingEnabled = !RenderSettings::cullingEnabled;
  if (debugKeyActive(GLFW_KEY_F9) && keyPressedOnce(GLFW_KEY_F9)) RenderSettings::transparencyEnabled = !RenderSettings::transparencyEnabled;
  if (keyPressedOnce(controls().key(Action::Pause)) | (pKeyPauses() && keyPressedOnce(GLFW_KEY_P))) setPaused(!paused);
  if (keyPressedOnce(controls().key(Action::HideGhost))) ghostHidden = !ghostHidden;
}

float overlayScale(int width, int height) {
  const float byHeight = static_cast<float>(height) / kLayoutHeight;
  // Narrower than 4:3, the width decides, so the longest help line still fits.
  const float byWidth = static_cast<float>(width) / (kLayoutHeight * 4.0f / 3.0f);
  return std::max(std::min(byHeight, byWidth), 0.0f);
}

namespace {

// Places lines laid out for a picture 1080 pixels high in a picture of any size: positions from
// the left, the top or the bottom edge and the text size all scale together.
class Layout {
 public:
  Layout(int width, int height)
      : w_(static_cast<float>(width)), h_(static_cast<float>(height)), s_(overlayScale(width, height)) {}
  float scale() const { return s_; }
  TextLine fromTop(const std::string& text, float x, float below, float size, glm::vec3 colour) const {
    return {text, x * s_, h_ - below * s_, size * s_, colour};
  }
  TextLine fromBottom(const std::string& text, float x, float above, float size, glm::vec3 colour) const {
    return {text, x * s_, above * s_, size * s_, colour};
  }
  TextLine fromTopRight(const std::string& text, float fromRight, float below, float size, glm::vec3 colour) const {
    return {text, w_ - fromRight * s_, h_ - below * s_, size * s_, colour};
  }
  TextLine centredFromBottom(const std::string& text, float above, float size, glm::vec3 colour) const {
    return {text, (w_ - textWidth(text, size * s_)) / 2.0f, above * s_, size * s_, colour};
  }

 private:
  float w_, h_, s_;
};

}  // namespace

std::vector<TextLine> RaceGame::overlayLines(float frameTime) {
  const Layout layout(framebufferWidth, framebufferHeight);
  std::vector<TextLine> lines;
  lines.push_back(layout.fromTop("Score: " + formatScore(score), 25.0f, 75.0f, 1.0f, kBlack));
  if (helpShown) {
    const char* help[] = {"Press 'ESC' for End Game", "Press 'F1' for Help ON/OFF",
                          "Press 'F2' for Frame Time ON/OFF", "Press 'F3' for Wireframe ON/OFF"};
    float below = 150.0f;
    for (const char* text : help) {
      lines.push_back(layout.fromTop(text, 25.0f, below, 0.7f, kBlack));
      below += 50.0f;
    }
    lines.push_back(layout.fromTop("Press 'F4' Change Texture Sampling (Actual: " + textureFilterName() + ")", 25.0f,
                                   350.0f, 0.7f, kBlack));
    lines.push_back(
        layout.fromTop("Press 'F5' Change MipMapping (Actual: " + mipmapFilterName() + ")", 25.0f, 400.0f, 0.7f, kBlack));
    lines.push_back(layout.fromTop("Press 'F7' for Music ON/OFF", 25.0f, 450.0f, 0.7f, kBlack));
    lines.push_back(layout.fromTop("Press 'F8' for Viewfrustum-Culling (Active: " +
                                       formatInt(RenderSettings::cullingEnabled ? 1 : 0) + ")",
                                   25.0f, 500.0f, 0.7f, kBlack));
    lines.push_back(layout.fromTop("Press 'F9' for Transparency ON/OFF", 25.0f, 550.0f, 0.7f, kBlack));
    lines.push_back(layout.fromTop(keyName(controls().key(Action::Boost)) + " for Boost", 25.0f, 600.0f, 0.7f, kBlack));
    lines.push_back(layout.fromTop(drivingKeysText() + " for Control", 25.0f, 650.0f, 0.7f, kBlack));
    lines.push_back(layout.fromTop("Drawed Objects: " + formatInt(drawnObjects), 250.0f, 700.0f, 0.7f, kBlack));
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
    lines.push_back(layout.fromTopRight("Frames/Sec: " + formatInt(shownFrameRate), 400.0f, 75.0f, 1.0f, kBlack));

  lines.push_back(layout.fromBottom("Boost:  " + formatInt(static_cast<int>(boost)), 25.0f, 75.0f, 1.0f, kBlack));
  lines.push_back(layout.fromBottom("Health: " + formatInt(static_cast<int>(health)), 25.0f, 25.0f, 1.0f, kBlack));
  // Centred between the help block and the Boost line.
  if (paused)
    lines.push_back(layout.centredFromBottom("Paused - press " + pauseKeysText() + " to resume", 220.0f, 0.8f, kGold));
  return lines;
}

std::vector<TextLine> RaceGame::scoreScreenLines() const {
  const Layout layout(framebufferWidth, framebufferHeight);
  std::vector<TextLine> lines = {layout.fromTop("Your Score: " + formatScore(score), 25.0f, 200.0f, 1.0f, kWhite),
                                 layout.fromTop("Press ESC to continue...", 25.0f, 400.0f, 1.0f, kWhite)};
  // One line, so it still fits beneath the others in a window only 480 pixels high.
  // The daily track's best is the day's best run, the one its ghost replays.
  const int64_t shownBest = mode == RaceMode::Endless ? bestScore : (newBest ? score : ghostRun.score);
  const TextLine best = layout.fromTop((mode == RaceMode::Endless ? "Best: " : "Best today: ") + formatScore(shownBest),
                                       25.0f, 470.0f, 1.0f, kWhite);
  lines.push_back(best);
  const float besideBest = best.x + textWidth(best.text, best.scale) + 40.0f * layout.scale();
  if (newBest) lines.push_back({"New best!", besideBest, best.y, best.scale, kGold});
  // Smaller than "New best!", so the longer text still fits a 640-pixel window.
  if (bestNotKept) lines.push_back({"Could not be saved!", besideBest, best.y, 0.7f * layout.scale(), kRed});
  return lines;
}

std::vector<TextLine> RaceGame::topTenLines() const {
  const float h = static_cast<float>(framebufferHeight);
  const float w = static_cast<float>(framebufferWidth);
  // Laid out for 1080 pixels and scaled as the other score-screen lines are: in the right half,
  // from the height of the score line down, a little smaller than the lines beside it.
  const float unit = overlayScale(framebufferWidth, framebufferHeight);
  const float scale = 0.75f * unit;
  const float rowStep = 52.0f * unit;
  const float left = std::max(w - 840.0f * unit, 640.0f * unit);
  const float columns[4] = {left, left + 85.0f * unit, left + 245.0f * unit, left + 450.0f * unit};
  float y = h - 200.0f * unit;

  std::vector<TextLine> lines;
  lines.push_back({std::string(raceModeName(mode)) + " - top ten", left, y, scale, kWhite});
  for (size_t i = 0; i < topTen.rows.size(); ++i) {
    y -= rowStep;
    const TopTenRow& row = topTen.rows[i];
    const bool thisRace = static_cast<int>(i) == topTen.rank;
    const glm::vec3 colour = thisRace ? kGold : kWhite;
    if (thisRace) lines.push_back({">", left - 35.0f * unit, y, scale, kGold});
    lines.push_back({formatInt(static_cast<int>(i) + 1) + ".", columns[0], y, scale, colour});
    lines.push_back({formatScore(row.score), columns[1], y, scale, colour});
    lines.push_back({formatScore(row.distance) + " m", columns[2], y, scale, colour});
    lines.push_back({formatEndedAt(row.endedAt), columns[3], y, scale, colour});
  }
  return lines;
}

}  // namespace Game
