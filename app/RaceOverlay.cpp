// The race's overlay lines and the toggle keys.
#define GLFW_INCLUDE_NONE
#include "app/RaceOverlay.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "app/Application.h"
#include "app/Display.h"
#include "app/RaceGame.h"
#include "app/Settings.h"
#include "base/Controls.h"
#include "base/Input.h"
#include "base/Sound.h"
#include "physics/Vehicle.h"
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
const glm::vec3 kWhite(1.0f);

const glm::vec3 kHitRed(0.85f, 0.05f, 0.05f);
const glm::vec3 kPickUpGreen(0.2f, 0.9f, 0.35f);
const glm::vec3 kBoostBlue(0.35f, 0.7f, 1.0f);

// The bars beside the Boost and Health numbers, in layout pixels.
constexpr float kBarLeft = 360.0f;
constexpr float kBarWidth = 260.0f;
constexpr float kBarHeight = 28.0f;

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

namespace {

// A key for anything but driving: one of another action, a function key or a debug key.
bool notDrivingKeyDown() {
  static const Action kOthers[] = {Action::Pause,          Action::Rescue,      Action::EndRace,
                                   Action::LookBack,       Action::CloseCamera, Action::ChaseCamera,
                                   Action::DetachedCamera, Action::HideGhost};
  for (Action action : kOthers)
    if (actionDown(action)) return true;
  static const int kFunctionKeys[] = {GLFW_KEY_F1, GLFW_KEY_F2, GLFW_KEY_F3, GLFW_KEY_F4,  GLFW_KEY_F5,
                                      GLFW_KEY_F7, GLFW_KEY_F8, GLFW_KEY_F9, GLFW_KEY_F11, GLFW_KEY_F12};
  for (int key : kFunctionKeys)
    if (isKeyDown(key)) return true;
  static const int kDebugKeys[] = {GLFW_KEY_P, GLFW_KEY_T, GLFW_KEY_G, GLFW_KEY_H, GLFW_KEY_F,
                                   GLFW_KEY_A, GLFW_KEY_D, GLFW_KEY_W, GLFW_KEY_S, GLFW_KEY_L};
  for (int key : kDebugKeys)
    if (debugKeyDown(key)) return true;
  return false;
}

}  // namespace

void RaceGame::toggleKeys() {
  // The first key that is not for driving ends the hint: it fades out at once.
  if (hintShown_ > 0.0f && notDrivingKeyDown()) hintShown_ = std::min(hintShown_, kHintFadeSeconds);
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
  if (keyPressedOnce(controls().key(Action::Pause)) | (pKeyPauses() && keyPressedOnce(GLFW_KEY_P)))
    setPaused(!paused_);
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
  return Game::overlayLines(overlayState(), framebufferWidth(), framebufferHeight());
}

OverlayState RaceGame::overlayState() const {
  const RaceStats stats = rules_.stats();
  OverlayState state;
  state.score = stats.score;
  state.boost = stats.boost;
  state.health = stats.health;
  state.helpShown = helpShown_;
  state.frameRateShown = frameRateShown_;
  state.shownFrameRate = shownFrameRate_;
  state.paused = paused_;
  state.speedKmh = std::fabs(vehicle_->raycastVehicle->getCurrentSpeedKmHour());
  state.hitFlash = hitFlash_ / kHitFlashSeconds;
  state.pickUpText = pickUpText_;
  state.pickUpFade = pickUpShown_ / kPickUpSeconds;
  state.hintFade = std::min(hintShown_ / kHintFadeSeconds, 1.0f);
  return state;
}

std::vector<FlatRect> RaceGame::overlayRects() const {
  return Game::overlayRects(overlayState(), framebufferWidth(), framebufferHeight());
}

std::vector<std::string> firstRaceHint() {
  const std::string driving = drivingKeysText() == "Arrow-Keys"
                                  ? "Arrows steer, Up speeds up, Down brakes"
                                  : drivingKeysText() + " steer, speed up and brake";
  return {driving + ": brake before the bends",
          keyName(controls().key(Action::Boost)) + ": boost    " + keyName(controls().key(Action::Rescue)) +
              ": rescue    " + keyName(controls().key(Action::Pause)) + ": pause    F1: all keys"};
}

std::vector<TextLine> overlayLines(const OverlayState& state, int width, int height) {
  const LineLayout layout(width, height);
  std::vector<TextLine> lines;
  lines.push_back(layout.fromTop("Score: " + decimal(state.score), 25.0f, 75.0f, 1.0f, kBlack));
  if (state.helpShown && !state.paused) {
    const char* help[] = {"Press 'ESC' for End Game", "Press 'F1' for Help ON/OFF",
                          "Press 'F2' for Frame Time ON/OFF", "Press 'F3' for Wireframe ON/OFF"};
    float below = 150.0f;
    for (const char* text : help) {
      lines.push_back(layout.fromTop(text, 25.0f, below, 0.7f, kBlack));
      below += 50.0f;
    }
    lines.push_back(layout.fromTop("Press 'F4' Change Texture Sampling (Actual: " + textureFilterName() + ")",
                                   25.0f, 350.0f, 0.7f, kBlack));
    lines.push_back(layout.fromTop("Press 'F5' Change MipMapping (Actual: " + mipmapFilterName() + ")", 25.0f,
                                   400.0f, 0.7f, kBlack));
    lines.push_back(layout.fromTop("Press 'F7' for Music ON/OFF", 25.0f, 450.0f, 0.7f, kBlack));
    lines.push_back(layout.fromTop("Press 'F8' for Viewfrustum-Culling (Active: " +
                                       decimal(RenderSettings::cullingEnabled ? 1 : 0) + ")",
                                   25.0f, 500.0f, 0.7f, kBlack));
    lines.push_back(layout.fromTop("Press 'F9' for Transparency ON/OFF", 25.0f, 550.0f, 0.7f, kBlack));
    lines.push_back(
        layout.fromTop(keyName(controls().key(Action::Boost)) + " for Boost", 25.0f, 600.0f, 0.7f, kBlack));
    lines.push_back(layout.fromTop(drivingKeysText() + " for Control", 25.0f, 650.0f, 0.7f, kBlack));
    lines.push_back(layout.fromTop("Drawed Objects: " + decimal(drawnObjects), 250.0f, 700.0f, 0.7f, kBlack));
  }

  if (state.frameRateShown) {
    // Nothing measured yet: no made-up rate.
    const std::string rate = state.shownFrameRate < 0 ? "..." : decimal(state.shownFrameRate);
    lines.push_back(layout.fromTopRight("Frames/Sec: " + rate, 400.0f, 75.0f, 1.0f, kBlack));
  }

  lines.push_back(
      layout.fromBottom("Boost:  " + decimal(static_cast<int>(state.boost)), 25.0f, 75.0f, 1.0f, kBlack));
  // Tinted while a hit's flash lasts.
  const glm::vec3 healthColour = glm::mix(kBlack, kHitRed, std::min(state.hitFlash * 1.5f, 1.0f));
  lines.push_back(layout.fromBottom("Health: " + decimal(static_cast<int>(state.health)), 25.0f, 25.0f, 1.0f,
                                    healthColour));
  // In the lower right corner.
  TextLine speed = layout.fromBottom("Speed: " + decimal(static_cast<int64_t>(state.speedKmh)) + " km/h",
                                     0.0f, 25.0f, 1.0f, kBlack);
  speed.x = static_cast<float>(width) - 25.0f * layout.scale() - textWidth(speed.text, speed.scale);
  lines.push_back(speed);

  // Just above the ship, as it stands in the chase view.
  if (state.pickUpFade > 0.0f && !state.pickUpText.empty()) {
    TextLine pickUp = layout.centredFromBottom(state.pickUpText, 400.0f, 0.9f,
                                               state.pickUpText == "+boost" ? kBoostBlue : kPickUpGreen);
    pickUp.opacity = std::min(state.pickUpFade * 2.0f, 1.0f);
    lines.push_back(pickUp);
  }
  // The hint gives way to the help block and the pause panel.
  if (state.hintFade > 0.0f && !state.paused && !state.helpShown) {
    float below = 170.0f;
    for (const std::string& text : firstRaceHint()) {
      TextLine hint = layout.centredFromTop(text, below, 0.6f, kWhite);
      hint.opacity = state.hintFade;
      lines.push_back(hint);
      below += 50.0f;
    }
  }
  if (state.paused) {
    // The panel: what to do next, then the keys.
    const std::string panel[] = {
        pauseKeysText() + ": resume the race", "Escape (pad: Start): end the race",
        drivingKeysText() + ": steer, speed up and brake    " + keyName(controls().key(Action::Boost)) +
            ": boost",
        keyName(controls().key(Action::Rescue)) + ": rescue    F1: all keys    F7: music    F11: fullscreen"};
    lines.push_back(layout.centredFromTop("Paused", 340.0f, 1.0f, kWhite));
    float below = 420.0f;
    for (const std::string& text : panel) {
      lines.push_back(layout.centredFromTop(text, below, 0.6f, kWhite));
      below += below < 480.0f ? 60.0f : 50.0f;
    }
    // Centred between the help block and the Boost line.
    lines.push_back(
        layout.centredFromBottom("Paused - press " + pauseKeysText() + " to resume", 220.0f, 0.8f, kGold));
  }
  return lines;
}

std::vector<FlatRect> overlayRects(const OverlayState& state, int width, int height) {
  const LineLayout layout(width, height);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  std::vector<FlatRect> rects;
  if (state.paused) {
    rects.push_back({0.0f, 0.0f, w, h, kBlack, 0.45f});
    FlatRect panel = layout.rectFromTop(0.0f, 270.0f, 1000.0f, 350.0f, glm::vec3(0.05f, 0.07f, 0.12f), 0.8f);
    const float half = 0.5f * (panel.right - panel.left);
    panel.left = 0.5f * w - half;
    panel.right = 0.5f * w + half;
    rects.push_back(panel);
  }
  const auto bar = [&](float above, float value, glm::vec3 colour) {
    const float filled = std::clamp(value, 0.0f, 100.0f) / 100.0f;
    rects.push_back(layout.rectFromBottom(kBarLeft, above, kBarWidth, kBarHeight, kBlack, 0.45f));
    if (filled > 0.0f)
      rects.push_back(layout.rectFromBottom(kBarLeft + 3.0f, above + 3.0f, (kBarWidth - 6.0f) * filled,
                                            kBarHeight - 6.0f, colour, 0.9f));
  };
  bar(72.0f, state.boost, kBoostBlue);
  // Green when full, through yellow to red when low.
  const float health = std::clamp(state.health, 0.0f, 100.0f) / 100.0f;
  bar(22.0f, state.health,
      glm::vec3(std::min(2.0f * (1.0f - health), 1.0f), std::min(2.0f * health, 1.0f), 0.1f));
  if (state.hitFlash > 0.0f) {
    // Red edges, strongest at the rim.
    for (int band = 0; band < 3; ++band) {
      const float t = static_cast<float>(band + 1) * 30.0f * layout.scale();
      const float o = 0.35f * state.hitFlash;
      rects.push_back({0.0f, 0.0f, t, h, kHitRed, o});
      rects.push_back({w - t, 0.0f, w, h, kHitRed, o});
      rects.push_back({t, 0.0f, w - t, t, kHitRed, o});
      rects.push_back({t, h - t, w - t, h, kHitRed, o});
    }
  }
  return rects;
}

}  // namespace Game
