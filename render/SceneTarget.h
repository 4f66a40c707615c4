#pragma once
// The off-screen scene target of a race frame: every frame is drawn first into its colour
// texture, then to the window, where each mesh object samples that texture along its own
// screen-space motion (motion blur). Also the two scene passes of the race frame and the helper
// that draws a list of objects.
#include <GL/glew.h>

#include <glm/glm.hpp>

#include <initializer_list>

namespace tavo {
namespace Scene {
class SceneObject;
}
}  // namespace tavo

// Framebuffer of the scene pass and its colour texture; 0 until the scene target is created.
extern GLuint sceneFramebuffer;
extern GLuint sceneColorTexture;
// The depth attachment of the scene pass; nothing samples it.
extern GLuint sceneDepthTexture;
// Texture unit the scene depth texture was created on (reserved, like sceneTextureUnit).
extern int sceneDepthUnit;
// Long side of the scene texture, in texels, whatever the window size; the short side follows
// the window's shape, so a texel covers a square of the window (2.5 pixels a side at 1280 x 720).
// The blur only reads it where an object moves, and the scene pass costs a software rasteriser
// by the pixel.
constexpr int kSceneTextureSize = 512;
// The scene texture's size in texels, set by createSceneTarget from viewportWidth and
// viewportHeight.
extern int sceneTextureWidth;
extern int sceneTextureHeight;
// The scene texture's size for a window of `width` x `height` pixels: kSceneTextureSize along
// the long side, the short side in the window's proportion (square when a side is not positive).
glm::ivec2 sceneTextureSizeFor(int width, int height);

// Creates the scene framebuffer with its depth and colour textures, each on a texture unit of
// its own taken with reserveTextureUnit (sceneTextureUnit names the colour texture's). Called by
// setupRenderTargets before the shadow map is made.
void createSceneTarget();
// Deletes the scene target's framebuffer and textures.
void releaseSceneTarget();

// Binds sceneColorTexture on GL_TEXTURE0 + sceneTextureUnit.
void bindSceneTexture();

// Calls draw() on each object in order; null entries are skipped.
void drawObjects(std::initializer_list<tavo::Scene::SceneObject*> objects);

// The race's off-screen pass: into the scene target at its own size, colour and depth cleared,
// the objects opaque all over, then the sky on the far plane where they left it free, then the
// objects that fade or are translucent, blended over it; nothing is culled, counted or blurred. Leaves the scene framebuffer bound.
void renderScenePass(tavo::Scene::SceneObject* sky,
                     std::initializer_list<tavo::Scene::SceneObject*> objects);
// The race's visible pass: into framebuffer 0 at viewportWidth x viewportHeight, colour and
// depth cleared, the objects and the sky in the scene pass's order, culled, counted and
// motion-blurred against the scene texture just drawn.
void renderScreenPass(tavo::Scene::SceneObject* sky,
                      std::initializer_list<tavo::Scene::SceneObject*> objects);
