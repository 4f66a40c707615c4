#pragma once
// What a change on the settings screen does at once, beyond setting the value: the window
// follows, the renderer rebuilds its targets, the sound changes volume. The option rows of
// app/Settings.cpp name these; they act on the running game, so the settings file's reader and
// writer stay free of the window, the renderer and the sound.

// The Display line: the window or the monitor mode as the settings now say.
void displayChanged();
// The Size line, Left (-1) or Right (+1): the next size of sizeChoices for the mode in use.
void stepWindowSize(int direction);
// The Quality line: the race's targets for the new quality, and its programs warmed up.
void qualityChanged();
// The Motion blur line: the race's targets with or without the blur.
void motionBlurChanged();
// The two volume lines.
void volumesChanged();
// The Vertical sync line.
void verticalSyncChanged();
