/*
 * Thin wrappers that set or read state of the current GL context.
 */
#include "render/FrameControl.h"

#include <GL/glew.h>

void enableDepthTest() { glEnable(GL_DEPTH_TEST); }

void setViewport(int width, int height) { glViewport(0, 0, width, height); }

void setClearColour(float red, float green, float blue, float alpha) {
  glClearColor(red, green, blue, alpha);
}

// glClear obeys the write masks and scissor box: with depth writes off, old depth would stay.
void clearFrame() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); }

bool hasGLError() { return glGetError() != GL_NO_ERROR; }

void setWireframe(bool lines) { glPolygonMode(GL_FRONT_AND_BACK, lines ? GL_LINE : GL_FILL); }

void setBlending(bool enabled) {
  if (enabled)
    glEnable(GL_BLEND);
  else
    glDisable(GL_BLEND);
}

void useFlatDrawState() {
  // Both settings outlast the call, so a wireframe scene must set its own again.
  setWireframe(false);
  setBlending(true);
}
