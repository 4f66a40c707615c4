#pragma once
// Everything a race builds, loaded and compiled before the first race: the track's caches
// (world/Warmup.h), the ship's model, and every program compiled for every pass a race draws it
// in (the software driver compiles a program's code for each pass's state on its first draw
// there), so that streaming a piece, the first piece of a world and a portal neither read a file
// nor compile a shader inside a race frame. Called once by the title menu's set-up, after the
// render targets took their texture units and the worlds exist. Draws nothing from rand() and
// leaves the render state, the active camera and the scene light as it found them.
void warmRaceCaches();
