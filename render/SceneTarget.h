#pragma once
// The off-screen colour texture that a race frame renders first and that the visible pass
// samples for motion blur.
#include <GL/glew.h>

// The scene pass's colour texture; 0 until the scene target is created.
extern GLuint sceneColorTexture;

// Binds sceneColorTexture on GL_TEXTURE0 + sceneTextureUnit.
void bindSceneTexture();
