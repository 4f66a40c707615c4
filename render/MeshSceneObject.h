#pragma once
// Drawable scene objects: a shared Mesh drawn with a shared Shader through the camera of the pass
// it is handed. One draw serves every pass of a frame: the pass says whether it is the shadow
// pass, the scene-texture pass or the race screen pass (culling, counting, motion blur), or a
// plain lit draw.
#include <glm/glm.hpp>
#include <string>

#include "render/RenderPass.h"
#include "render/SceneObject.h"

struct Shader;
class Mesh;
class Texture;
class Light;
class btBvhTriangleMeshShape;
class btConvexHullShape;

// Render state read by the plain draw outside a frame (describeCurrentPass) and by the texture
// loader. A frame's passes do not read it: each draw gets its pass handed down.

// Texture unit of the shadow map. Written by the race renderer when it reserves its units, read
// by describeCurrentPass and the texture loader (which leaves it free).
extern int shadowMapUnits[3];
// Whether a race is on, so that a draw outside the frame is a screen pass like the frame's.
// Written by the race, read by describeCurrentPass.
extern bool raceRenderingActive;
// Objects drawn in this frame's race screen pass. Counted by the screen-pass draw (reset by the
// race renderer), read by the race overlay.
extern int drawnObjects;

namespace tavo {
namespace Scene {

class MeshSceneObject : public SceneObject {
 public:
  // Shader from getShader(vertex, fragment), getMotionVectorShader(vertex, fragment) and
  // getMotionBlurShader(vertex, fragment), then the mesh from getMesh(meshPath).
  MeshSceneObject(const std::string& meshPath, const glm::mat4& modelMatrix,
                  const std::string& vertexShaderPath, const std::string& fragmentShaderPath);
  ~MeshSceneObject() override;

  using SceneObject::draw;
  void draw(const RenderPass& pass) override;

  // Collision shapes of the mesh's first sub-mesh, borrowed from the mesh.
  virtual btBvhTriangleMeshShape* getTriangleMeshShape();
  virtual btConvexHullShape* getConvexHullShape();
  // While hidden, draw does nothing in any pass.
  virtual void hide();
  virtual void show();

  // Whether the draw blends with what lies behind even close to the camera.
  virtual bool isTranslucent() const { return false; }
  // Whether every fragment of the object lies closer to `camera` than kFadeStart and it is not
  // translucent, so that it covers what lies behind it completely.
  bool isOpaqueFrom(const glm::vec3& camera);
  // Whether some point of the object may lie closer to `camera` than `distance`.
  bool reachesCloserThan(const glm::vec3& camera, float distance);
  // Radius of a sphere about the object's position that holds all of it.
  float boundingRadius() const;

  // The program of `pass` outside the shadow pass: screenShader in the race's screen pass with
  // motion blur, unshadowedShader in one with neither blur nor shadows, motionShader in its scene
  // pass, else shader.
  Shader* programFor(const RenderPass& pass) const;

  // Shared with every object that names the same files; not owned.
  Shader* shader = nullptr;
  // The same files with their motion blur compiled in (getMotionBlurShader), for the race's
  // screen pass; equal to shader when the fragment stage has no blur.
  Shader* screenShader = nullptr;
  // The same files writing each pixel's screen motion beside its colour
  // (getMotionVectorShader), for the race's scene pass; equal to shader when the fragment stage
  // has no such output.
  Shader* motionShader = nullptr;
  // The same files without shadow-map reads (kWithoutShadowMapDefine), for a screen pass
  // without shadows or motion blur; equal to shader when the fragment stage has no such form.
  Shader* unshadowedShader = nullptr;
  Mesh* mesh = nullptr;
  bool visible = true;
  // Projection x view x model of the last race screen-pass draw; identity at construction.
  glm::mat4 prevMVP;
};

class ColoredMeshSceneObject : public MeshSceneObject {
 public:
  ColoredMeshSceneObject(const std::string& meshPath, const glm::mat4& modelMatrix,
                         const std::string& vertexShaderPath, const std::string& fragmentShaderPath, float r,
                         float g, float b);
  ColoredMeshSceneObject(const std::string& meshPath, const glm::mat4& modelMatrix,
                         const std::string& vertexShaderPath, const std::string& fragmentShaderPath, float r,
                         float g, float b, float a);

  // Binds the program and sets "color", then draws as a mesh object.
  using MeshSceneObject::draw;
  void draw(const RenderPass& pass) override;
  bool isTranslucent() const override { return color.a < 1.0f; }

  glm::vec4 color;
};

class TexturedMeshSceneObject : public MeshSceneObject {
 public:
  // The texture comes from getTexture(texturePath) with the filters current now.
  TexturedMeshSceneObject(const std::string& meshPath, const glm::mat4& modelMatrix,
                          const std::string& vertexShaderPath, const std::string& fragmentShaderPath,
                          const std::string& texturePath);

  // Outside the shadow pass binds the program and the texture on its unit and sets
  // "color_texture", then draws as a mesh object.
  using MeshSceneObject::draw;
  void draw(const RenderPass& pass) override;

  // Shared through the texture cache; not owned.
  Texture* texture = nullptr;
};

}  // namespace Scene
}  // namespace tavo
