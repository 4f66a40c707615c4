#pragma once
// How far the cameras see and where the lit surfaces fade into the sky, in world units. The
// cameras' far plane and the culling volume read these; every shader stage gets them as
// FAR_PLANE, FADE_START and FADE_END, defined by the loader. Constants only: the content
// generator reads them through the menu's layout.
constexpr float kFarPlane = 500.0f;
// Surfaces closer than this are wholly opaque; beyond it they blend into the sky.
constexpr float kFadeStart = 380.0f;
// Fully faded just inside the far plane, so nothing is cut off at it.
constexpr float kFadeEnd = 495.0f;
