#pragma once
// Model files under Geometry/ read through Assimp without post-processing. Every mesh of the
// file becomes a SubMesh: static GPU buffers in a vertex array (attribute 0 position, 1 normal,
// 2 texture coordinate) plus two Bullet collision shapes and a bounding radius. Meshes are
// shared through a cache keyed by path.
#include <GL/glew.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/GlObject.h"

class btBvhTriangleMeshShape;
class btConvexHullShape;
class btTriangleMesh;

struct SubMesh {
  SubMesh() = default;
  ~SubMesh();
  SubMesh(const SubMesh&) = delete;
  SubMesh& operator=(const SubMesh&) = delete;

  GlVertexArray vertexArray;
  // 3 floats per vertex, attribute 0; 0 without positions.
  GlBuffer positionBuffer;
  // 2 floats per vertex, (u, -v) of the first coordinate set, attribute 2; 0 without one.
  GlBuffer texCoordBuffer;
  // 3 floats per vertex, attribute 1; 0 without normals.
  GlBuffer normalBuffer;
  // Unsigned 32-bit indices, the first three of every face; 0 without faces.
  GlBuffer indexBuffer;
  int indexCount = 0;
  // Triangles over consecutive vertex triples; null when fewer than three vertices give none.
  // Owned by the sub-mesh; physics objects borrow it.
  btBvhTriangleMeshShape* triangleMeshShape = nullptr;
  // Convex hull of a sample of the vertices. Owned by the sub-mesh; physics objects borrow it.
  btConvexHullShape* convexHullShape = nullptr;
  // Distance from the local origin to the farthest vertex; 0 without vertices.
  float boundingRadius = 0.0f;
  // The triangle data behind triangleMeshShape.
  btTriangleMesh* triangleData = nullptr;
};

// Every how-many-th vertex goes into a sub-mesh's convex hull, by vertex count: 1 up to 200,
// 2 up to 300, 8 up to 500, 10 up to 5000, 20 beyond. Vertex i is taken when (i + 2) is a
// multiple of the step.
int hullSamplingStep(int vertexCount);

// One mesh of a model file as read, before anything goes to GL: the arrays a SubMesh's buffers
// are filled from (empty where the file has none) and its collision shapes, owned until a SubMesh
// takes them.
struct ParsedSubMesh {
  ParsedSubMesh();
  ~ParsedSubMesh();
  ParsedSubMesh(ParsedSubMesh&&) noexcept;
  ParsedSubMesh& operator=(ParsedSubMesh&&) noexcept;

  std::vector<float> positions, normals, texCoords;
  std::vector<GLuint> indices;
  float boundingRadius = 0.0f;
  // Declared in this order so that the tree goes before the triangles it was built over.
  std::unique_ptr<btTriangleMesh> triangleData;
  std::unique_ptr<btBvhTriangleMeshShape> triangleMeshShape;
  std::unique_ptr<btConvexHullShape> convexHullShape;
};

// A model file as read: one ParsedSubMesh per mesh of the file, or the reason it could not be read.
struct ParsedModel {
  std::vector<ParsedSubMesh> subMeshes;
  std::string error;  // empty when read
};

// Reads and parses `path` without GL, safe on any thread.
ParsedModel parseModel(const std::string& path);
// The same for a model file's bytes; `hint` is the file's extension ("obj"), which Assimp tries
// first, as it does a file name's.
ParsedModel parseModelBytes(const std::string& bytes, const char* hint);

// Model files parsed ahead of their first use on a worker thread (render/Prefetch.h): start-up
// queues them, and a Mesh built for a queued path takes the worker's result instead of parsing
// it again. stopModelPrefetch stops the worker after its current file and frees every result
// nobody took.
void prefetchModels(const std::vector<std::string>& paths);
void stopModelPrefetch();

class Mesh {
 public:
  // Reads the file. One that cannot be read, or that holds no mesh, prints "Unable to laod mesh:
  // <reason>" and ends the program through fatalError naming the path: every model file is part
  // of the installation.
  explicit Mesh(const std::string& path);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // Draws every sub-mesh in order as indexed triangles with the caller's program and uniforms.
  void draw();

  // One per mesh of the file, in the file's order; owned.
  std::vector<SubMesh*> subMeshes;
};

// Every loaded mesh, keyed by the path as requested. Written by getMesh and releaseMeshes; read by
// the physics objects (whether a shape belongs to a cached mesh) and the tests.
extern std::unordered_map<std::string, Mesh*> meshCache;

// The cached mesh for `path`, loaded on first request.
Mesh* getMesh(const std::string& path);
// Releases every cached mesh with its buffers and shapes. Called once at shutdown.
void clearMeshCache();
