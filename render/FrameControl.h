#pragma once
// The few frame-level GL switches the game flow uses outside the draws: clearing, the depth
// test, the clear colour, the wireframe and blending toggles, and the per-frame error check.
// They live here so the race and the menu stay free of GL calls.

void enableDepthTest();
// The viewport: `width` x `height` pixels from the lower-left corner of the draw framebuffer.
void setViewport(int width, int height);
void setClearColour(float red, float green, float blue, float alpha);
// Clears colour and depth of the bound draw framebuffer.
void clearFrame();
// True when the GL reports a pending error; reads (and so clears) one error.
bool hasGLError();
// Lines for every polygon face when true, filled faces when false.
void setWireframe(bool lines);
// Switches GL_BLEND.
void setBlending(bool enabled);
