/*
 * Carries changed settings into the running window, renderer and sound. Apart from stepWindowSize,
 * which picks and stores the new size itself, the functions expect the global settings to hold the
 * new value already.
 */
#include "app/SettingEffects.h"

#include <algorithm>
#include <utility>

#include "app/CacheWarmUp.h"
#include "app/Display.h"
#include "app/Settings.h"
#include "base/Sound.h"
#include "render/RaceRenderer.h"
#include "render/RenderSettings.h"

namespace {

void rebuildRaceTargets() {
  // Does nothing while no race renderer exists.
  if (raceRenderer() != nullptr)
    raceRenderer()->rebuild(raceRenderer()->width(), raceRenderer()->height(), settings.quality);
}

}  // namespace

void displayChanged() {
  // Ends the command line's hold on the display, so keepSettings will store the player's choice.
  displayChosenByPlayer();
  applyDisplayMode();
}

void stepWindowSize(int direction) {
  const auto sizes = sizeChoices(settings.fullscreen);
  const std::pair<int, int> current(settings.width(), settings.height());
  // A size that is not in the list gives an index one past the end, so a step either way lands on
  // the last choice.
  const int at = static_cast<int>(std::find(sizes.begin(), sizes.end(), current) - sizes.begin());
  const int last = static_cast<int>(sizes.size()) - 1;
  const auto chosen = sizes[static_cast<size_t>(std::clamp(at + direction, 0, last))];
  (settings.fullscreen ? settings.fullscreenWidth : settings.windowedWidth) = chosen.first;
  (settings.fullscreen ? settings.fullscreenHeight : settings.windowedHeight) = chosen.second;
  displayChanged();
}

void qualityChanged() {
  rebuildRaceTargets();
  // The programs' code for the passes of the new quality compiles in the title's frames.
  beginRaceWarmUp();
}

void motionBlurChanged() {
  // Set before the rebuild, whose arguments carry just the size and quality.
  RenderSettings::motionBlur = settings.motionBlur;
  rebuildRaceTargets();
}

void volumesChanged() { SoundSystem::setVolumes(settings.musicVolume, settings.effectsVolume); }

void verticalSyncChanged() { applyVerticalSync(); }
