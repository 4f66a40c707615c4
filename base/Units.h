#pragma once
// Angle conversion shared by every subsystem: the game's own interfaces take degrees, GLM and
// Bullet take radians.

// Radians per degree.
constexpr float kDegreesToRadians = 0.017453292f;
