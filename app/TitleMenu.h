#pragma once
// The title menu: its one-time set-up after the window exists, its three per-frame steps inside
// the main loop, and its destruction at shutdown.

// Sound, depth test, viewport, the menu scene and camera, render targets and worlds.
void setUpMenu();
// Per frame, between clearing and swapping: the Space test, then drawing.
void menuInput();
void menuDraw();
// Per frame, after the quit test: the wait, tilt and slide stages and the race start.
void menuTransition();
// Destroys the menu camera, then the menu scene.
void destroyMenu();
