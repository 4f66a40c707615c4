// The game's model path on any bytes: Assimp reads them as a model file under Geometry/ (an OBJ
// file's name), then the game builds its meshes' arrays and collision shapes from the scene, as
// the worker does before anything goes to GL.
#include <btBulletCollisionCommon.h>

#include <cstddef>
#include <cstdint>

#include "Check.h"
#include "render/Mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ParsedModel model = parseModelBytes(bytesOf(data, size), "obj");
  require(model.error.empty() != model.subMeshes.empty(), "a model without meshes gives no reason");
  for (const ParsedSubMesh& sub : model.subMeshes) {
    require(sub.positions.size() % 3 == 0, "positions in pieces");
    const size_t vertices = sub.positions.size() / 3;
    require(sub.normals.empty() || sub.normals.size() == vertices * 3,
            "normals of another count than positions");
    require(sub.texCoords.empty() || sub.texCoords.size() == vertices * 2,
            "texture coordinates of another count than positions");
    require(sub.indices.size() % 3 == 0, "indices in pieces");
    // The draw reads a vertex for every index.
    for (GLuint index : sub.indices) require(index < vertices, "an index past the last vertex");
    // What the physics does with the shapes first: their bounds.
    btTransform identity;
    identity.setIdentity();
    btVector3 low, high;
    if (sub.triangleMeshShape) sub.triangleMeshShape->getAabb(identity, low, high);
    if (sub.convexHullShape) sub.convexHullShape->getAabb(identity, low, high);
  }
  return 0;
}
