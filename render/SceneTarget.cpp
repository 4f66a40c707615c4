#include "render/SceneTarget.h"

#include "render/MeshSceneObject.h"

GLuint sceneColorTexture = 0;

void bindSceneTexture() {
  glActiveTexture(GL_TEXTURE0 + sceneTextureUnit);
  glBindTexture(GL_TEXTURE_2D, sceneColorTexture);
}
