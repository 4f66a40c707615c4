#pragma once
// The off-screen scene target of a race frame: every frame is drawn first into its colour
// texture, with each pixel's screen motion beside it; a blur pass averages the colour along
// that motion into the blurred scene texture, and in the window each moving mesh object mixes
// its sharp surface with it (motion blur). Also the scene passes of the race frame and the
// helper that draws a list of objects.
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
// The scene pass's second colour attachment: each texel's blur vector (RG, 16-bit floats, in
// scene-texture coordinates), zero where nothing moved. Read by the blur pass.
extern GLuint sceneMotionTexture;
extern int sceneMotionUnit;
// The blur pass's framebuffer and its texture, the scene texture's size: the scene averaged
// along each texel's motion, premultiplied by alpha 1 where it moved, 0 where it stood still.
// The screen pass's objects read it as their "sceneTexture".
extern GLuint blurredSceneFramebuffer;
extern GLuint blurredSceneTexture;
extern int blurredSceneUnit;
// Texture unit the scene depth texture was created on (reserved, like sceneTextureUnit).
extern int sceneDepthUnit;
// Long side of the scene texture, in texels, whatever the window size; the short side follows
// the window's shape, so a texel covers a square of the window (2.9 pixels a side at 1280 x 720).
// Only moving surfaces show it, blurred along their motion, and the scene pass and the blur pass
// cost a software rasteriser by the pixel.
constexpr int kSceneTextureSize = 448;
// The scene texture's size in texels, set by createSceneTarget from viewportWidth and
// viewportHeight.
extern int sceneTextureWidth;
extern int sceneTextureHeight;
// The scene texture's size for a window of `width` x `height` pixels: kSceneTextureSize along
// the long side, the short side in the window's proportion (square when a side is not positive).
glm::ivec2 sceneTextureSizeFor(int width, int height);

// Creates the scene framebuffer with its depth, colour and motion textures and the blurred
// scene's framebuffer and texture, each texture on a unit of its own taken with
// reserveTextureUnit (sceneTextureUnit names the colour texture's), in that order, and the
// blur pass's program. Called by setupRenderTargets before the shadow map is made.
void createSceneTarget();
// Deletes the scene target's framebuffers and textures.
void releaseSceneTarget();

// Binds sceneColorTexture on GL_TEXTURE0 + sceneTextureUnit.
void bindSceneTexture();
// Binds blurredSceneTexture on GL_TEXTURE0 + blurredSceneUnit.
void bindBlurredSceneTexture();

// Calls draw() on each object in order; null entries are skipped.
void drawObjects(std::initializer_list<tavo::Scene::SceneObject*> objects);

// The race's off-screen pass: into the scene target at its own size, colour, motion and depth
// cleared, the objects opaque all over, then the sky on the far plane where they left it free,
// then the objects that fade or are translucent, blended over it; nothing is culled, counted or
// blurred. Then the blur pass fills the blurred scene texture from the colour and the motion.
// Leaves the blurred scene's framebuffer bound, with depth testing and blending as they were.
void renderScenePass(tavo::Scene::SceneObject* sky,
                     std::initializer_list<tavo::Scene::SceneObject*> objects);
// The blur pass alone (renderScenePass ends with it): into the blurred scene's framebuffer,
// one triangle over the whole texture, without depth test or blending.
void renderBlurPass();
// The race's visible pass: into framebuffer 0 at viewportWidth x viewportHeight, colour and
// depth cleared, the objects and the sky in the scene pass's order, culled, counted and
// motion-blurred with the blurred scene texture just made.
void renderScreenPass(tavo::Scene::SceneObject* sky,
                      std::initializer_list<tavo::Scene::SceneObject*> objects);
