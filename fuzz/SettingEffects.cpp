// The settings reader is fuzzed without a window, a renderer or sound: the settings screen's
// effects (app/SettingEffects.cpp in the game) have nothing to act on and are never called by
// the reader or the writer.
#include "app/SettingEffects.h"

void displayChanged() {}
void stepWindowSize(int) {}
void qualityChanged() {}
void motionBlurChanged() {}
void volumesChanged() {}
void verticalSyncChanged() {}
