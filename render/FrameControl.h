#pragma once
// The few frame-level GL switches the game flow uses outside the draws: clearing, the depth
// test, the clear colour, the wireframe and blending toggles, and the per-frame error check.
// They live here so the race and the menu stay free of GL calls.

void enableDepthTest();
// The viewport: `width` x `height` pixels from the lower-left corner of the draw framebuffer.
void setViewport(int width, int height);
void setClearColour(float red, float green, float blue, float alpha);
// Clears colour, depth and stencil of the bound draw framebuffer. The three go together: a
// software rasteriser clears depth alone from a combined depth-stencil buffer word by word,
// keeping the stencil bits, and a whole-buffer fill far faster.
void clearFrame();
// True when the GL reports a pending error; reads (and so clears) one error.
bool hasGLError();
// Lines for every polygon face when true, filled faces when false.
void setWireframe(bool lines);
// Switches GL_BLEND.
void setBlending(bool enabled);
// Filled polygons with blending on: how text, the score screen and the menu are always drawn,
// whatever the race's wireframe and transparency keys chose for its 3D scene.
void useFlatDrawState();
