/*
 * Makes the static bodies that the worlds attach to a piece, pairing drawables with collision
 * shapes. A curve's floor is a new compound that owns its boxes, while a curve's border borrows
 * the triangle shape kept by its mesh, so the two differ in who deletes the shape.
 */
#include "world/StreetPieces.h"

#include <cstdio>

#include "base/FatalError.h"
#include "base/TypeTag.h"
#include "base/Units.h"
#include "measures/TrackMeasures.h"
#include "physics/PhysicsObject.h"
#include "render/Mesh.h"
#include "render/MeshSceneObject.h"
#include "scene/SceneNode.h"

namespace street {

const char* const kVertexShader = "Shader/vbo_vao.vert";
const char* const kTexturedFragmentShader = "Shader/vbo_vao.frag";
const char* const kColouredFragmentShader = "Shader/colorShader.frag";
const char* const kSkyFragmentShader = "Shader/worldBackgroundShader.frag";
const char* const kSkyModel = "Geometry/skybox3.obj";

OwningCompoundShape::~OwningCompoundShape() {
  // Runs before the base destructor, while the child list can still be read. The boxes must belong
  // to this compound alone, since they are deleted here.
  for (int i = getNumChildShapes() - 1; i >= 0; --i) delete getChildShape(i);
}

// roadOf in TrackCentre.cpp knows a left curve by the negative x scale set here. The scale must
// come after the boxes, as Bullet applies it to the children already added.
btCompoundShape* makeCurveFloorShape(bool left) {
  auto* compound = new OwningCompoundShape();
  for (const track::CurveFloorBox& box : track::kCurveFloorBoxes) {
    btTransform placement;
    placement.setIdentity();
    placement.setOrigin(btVector3(box.centreX, box.centreY, box.centreZ));
    // Mirroring in x reverses a turn about y, so a box at 30 degrees must stand at -30; the
    // scaling below flips only the centres.
    const float degrees = left ? -box.degrees : box.degrees;
    if (degrees != 0.0f) placement.setRotation(btQuaternion(btVector3(0, 1, 0), degrees * kDegreesToRadians));
    compound->addChildShape(placement, new btBoxShape(btVector3(box.halfX, box.halfY, box.halfZ)));
  }
  // Mirrors the child centres in x and keeps the boxes' extents positive.
  if (left) compound->setLocalScaling(btVector3(-1, 1, 1));
  return compound;
}

tavo::Scene::TexturedMeshSceneObject* texturedDrawable(const std::string& model, const std::string& texture) {
  return new tavo::Scene::TexturedMeshSceneObject(model, glm::mat4(1.0f), kVertexShader,
                                                  kTexturedFragmentShader, texture);
}

tavo::Scene::ColoredMeshSceneObject* brightDrawable(const std::string& model) {
  return new tavo::Scene::ColoredMeshSceneObject(model, glm::mat4(1.0f), kVertexShader,
                                                 kColouredFragmentShader, 1.0f, 1.0f, 1.0f, 0.5f);
}

ManagedPhysicsObject* addStreetObject(SceneNode* node, tavo::Scene::MeshSceneObject* drawable,
                                      btCollisionShape* shape, TypeTag::Value tag, bool lowerDrawable) {
  auto* object = new ManagedPhysicsObject(glm::vec3(0.0f), drawable, Static, shape);
  if (lowerDrawable) object->offsetDrawable(glm::vec3(0.0f, -track::kStreetDrawableDrop, 0.0f));
  object->setTypeTag(tag);
  node->addPhysicsObject(object);
  return object;
}

btBvhTriangleMeshShape* streetTriangleShape(const std::string& model) {
  Mesh* mesh = getMesh(model);
  // Only the first sub-mesh is used, so the whole collision surface has to be in it.
  btBvhTriangleMeshShape* shape = mesh->subMeshes.empty() ? nullptr : mesh->subMeshes[0]->triangleMeshShape;
  if (shape == nullptr)
    fatalError("ERROR: Street model '" + model + "' has no triangles for its collision shape.");
  return shape;
}

ManagedPhysicsObject* addCurveBorder(SceneNode* node, tavo::Scene::MeshSceneObject* drawable,
                                     const std::string& shapeModel) {
  btBvhTriangleMeshShape* shape = streetTriangleShape(shapeModel);
  ManagedPhysicsObject* object = addStreetObject(node, drawable, shape, TypeTag::Street, true);
  // The shape stays the mesh's, so the body must not treat it as its own.
  object->shapeBorrowed = true;
  return object;
}

}  // namespace street
