// The race's overlay lines and the toggle keys.
#define GLFW_INCLUDE_NONE
#include "app/RaceOverlay.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "app/Application.h"
#include "app/Display.h"
#include "app/RaceGame.h"
#include "app/Settings.h"
#include "base/Controls.h"
#include "base/Input.h"
#include "base/Sound.h"
#include "render/FrameControl.h"
#include "render/MeshSceneObject.h"
#include "render/RenderSettings.h"
#include "render/TextRenderer.h"
#include "render/Texture.h"
#include "world/TrackStream.h"

namespace Game {

namespace {

const glm::vec3 kBlack(0.0f);
const glm::vec3 kGold(1.0f, 0.8f, 0.2f);

}  // namespace

bool RaceGame::keyPressedOnce(int key) {
  if (isKeyDown(key)) {
    auto found = keyWasDown_.find(key);
    if (found != keyWasDown_.end() && found->second) return false;
    keyWasDown_[key] = true;
    return true;
  }
  keyWasDown_[key] = false;
  return false;
}

void RaceGame::toggleKeys() {
  if (debugKeyActive(GLFW_KEY_P) && keyPressedOnce(GLFW_KEY_P)) track_->setFrozen(!track_->frozen());
  if (keyPressedOnce(GLFW_KEY_F1)) helpShown_ = !helpShown_;
  if (keyPressedOnce(GLFW_KEY_F2)) {
    frameRateShown_ = !frameRateShown_;
    settings.frameTimeShown = frameRateShown_;
  }
  // F3 and F9 take effect on the next frame's 3D scene (RaceGame::frame).
  if (debugKeyActive(GLFW_KEY_F3) && keyPressedOnce(GLFW_KEY_F3)) wireframe_ = !wireframe_;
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
    if (paused_) {
      musicPausedBefore_ = !musicPausedBefore_;
    } else if (SoundSystem::isPlaying(SoundSystem::musicChannel())) {
      const bool musicPaused = SoundSystem::isPaused(SoundSystem::musicChannel());
      SoundSystem::setPaused(SoundSystem::musicChannel(), !musicPaused);
      SoundSystem::setPaused(SoundSystem::effectsChannel(), !musicPaused);
    }
  }
  if (debugKeyActive(GLFW_KEY_F8) && keyPressedOnce(GLFW_KEY_F8))
    RenderSettings::cullingEnabled = !RenderSettings::cullingEnabled;
  if (debugKeyActive(GLFW_KEY_F9) && keyPressedOnce(GLFW_KEY_F9))
    RenderSettings::transparencyEnabled = !RenderSettings::transparencyEnabled;
  if (keyPressedOnce(controls().key(Action::Pause)) | (pKeyPauses() && keyPressedOnce(GLFW_KEY_P))) setPaused(!paused_);
  if (keyPressedOnce(controls().key(Action::HideGhost))) ghostHidden_ = !ghostHidden_;
}

std::vector<TextLine> RaceGame::overlayLines(float frameTime) {
  // The shown rate is one frame's instantaneous rate, refreshed about every 0.75 s.
  // A zero or negative frame time (a clock that did not move) shows as 0 rather than overflowing.
  const int fps = frameTime > 0.0f ? static_cast<int>(std::min(1.0f / frameTime, 1.0e9f)) : 0;
  if (frameRateTimer_ > 0.75) {
    shownFrameRate_ = fps;
    frameRateTimer_ = 0.0;
  } else {
    frameRateTimer_ += static_cast<double>(frameTime);
  }
  const RaceStats stats = rules_.stats();
  OverlayState state;
  state.score = stats.score;
  state.boost = stats.boost;
  state.health = stats.health;
  state.helpShown = helpShown_;
  state.frameRateShown = frameRateShown_;
  state.shownFrameRate = shownFrameRate_;
  state.paused = paused_;
  return Game::overlayLines(state, framebufferWidth(), framebufferHeight());
}

std::vector<TextLine> overlayLines(const OverlayState& state, int width, int height) {
  const LineLayout layout(width, height);
  std::vector<TextLine> lines;
  lines.push_back(layout.fromTop("Score: " + decimal(state.score), 25.0f, 75.0f, 1.0f, kBlack));
  if (state.helpShown) {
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
                                       decimal(RenderSettings::cullingEnabled ? 1 : 0) + ")",
                                   25.0f, 500.0f, 0.7f, kBlack));
    lines.push_back(layout.fromTop("Press 'F9' for Transparency ON/OFF", 25.0f, 550.0f, 0.7f, kBlack));
    lines.push_back(layout.fromTop(keyName(controls().key(Action::Boost)) + " for Boost", 25.0f, 600.0f, 0.7f, kBlack));
    lines.push_back(layout.fromTop(drivingKeysText() + " for Control", 25.0f, 650.0f, 0.7f, kBlack));
    lines.push_back(layout.fromTop("Drawed Objects: " + decimal(drawnObjects), 250.0f, 700.0f, 0.7f, kBlack));
  }

  if (state.frameRateShown)
    lines.push_back(
        layout.fromTopRight("Frames/Sec: " + decimal(state.shownFrameRate), 400.0f, 75.0f, 1.0f, kBlack));

  lines.push_back(
      layout.fromBottom("Boost:  " + decimal(static_cast<int>(state.boost)), 25.0f, 75.0f, 1.0f, kBlack));
  lines.push_back(
      layout.fromBottom("Health: " + decimal(static_cast<int>(state.health)), 25.0f, 25.0f, 1.0f, kBlack));
  // Centred between the help block and the Boost line.
  if (state.paused)
    lines.push_back(layout.centredFromBottom("Paused - press " + pauseKeysText() + " to resume", 220.0f, 0.8f, kGold));
  return lines;
}

}  // namespace Game
