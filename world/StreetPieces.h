#pragma once
// What the three worlds build their street pieces from: static street bodies with their
// drawables, the curve's floor shape, and the model, shader and texture files they name.
#include <btBulletDynamicsCommon.h>

#include <string>

#include "base/TypeTag.h"

class SceneNode;
class ManagedPhysicsObject;
namespace tavo {
namespace Scene {
class MeshSceneObject;
class ColoredMeshSceneObject;
class TexturedMeshSceneObject;
}  // namespace Scene
}  // namespace tavo

namespace street {

// A curve's road collides as six 2-thick boxes along the bend (the track measures); `left`
// builds the mirror image of the right curve's floor. Every call makes a new compound with new
// boxes; deleting the compound deletes its boxes too.
btCompoundShape* makeCurveFloorShape(bool left);

// A compound shape that owns its child shapes (Bullet's compound only refers to them).
class OwningCompoundShape : public btCompoundShape {
 public:
  ~OwningCompoundShape() override;
};

// A lit textured street drawable, or the bright world's half-transparent white one.
tavo::Scene::TexturedMeshSceneObject* texturedDrawable(const std::string& model, const std::string& texture);
tavo::Scene::ColoredMeshSceneObject* brightDrawable(const std::string& model);

// A static body at the origin carrying `drawable` (or nothing) with `shape` (null: the
// drawable's convex hull, borrowed from its mesh); the drawable is lowered by the street's
// drawable drop when `lowerDrawable`; tagged and attached to `node` as a physics object.
ManagedPhysicsObject* addStreetObject(SceneNode* node, tavo::Scene::MeshSceneObject* drawable,
                                      btCollisionShape* shape, TypeTag::Value tag, bool lowerDrawable);

// A curve border: a surface body colliding with the exact triangles of `shapeModel` (borrowed
// from its mesh, which is loaded but not drawn unless it is also the drawable's), lowered,
// tagged as a surface and attached. A model that gives no triangles ends the program naming
// the file: a border without them would fall back to a hull that closes the road.
ManagedPhysicsObject* addCurveBorder(SceneNode* node, tavo::Scene::MeshSceneObject* drawable,
                                     const std::string& shapeModel);

// The triangle shape of the first sub-mesh of `model`; ends the program naming the file when
// the model gave none.
btBvhTriangleMeshShape* streetTriangleShape(const std::string& model);

// Shader files of the street drawables.
extern const char* const kVertexShader;
extern const char* const kTexturedFragmentShader;
extern const char* const kColouredFragmentShader;
extern const char* const kSkyFragmentShader;
extern const char* const kSkyModel;

}  // namespace street
