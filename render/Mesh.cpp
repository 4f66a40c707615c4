/*
 * Turns model files into drawable buffers and collision shapes in two stages. Parsing copies
 * everything out of Assimp's scene into plain arrays and Bullet shapes without touching GL, so it
 * can run on a worker thread. Building a Mesh then takes the parsed result, uploads the arrays and
 * moves the shapes into SubMesh objects it owns. The cache owns the meshes made through getMesh
 * until clearMeshCache deletes them.
 */
#include "render/Mesh.h"

#include <assimp/scene.h>
#include <btBulletCollisionCommon.h>

#include <assimp/Importer.hpp>
#include <cstdio>
#include <vector>

#include "base/FatalError.h"
#include "render/Prefetch.h"

std::unordered_map<std::string, Mesh*> meshCache;

int hullSamplingStep(int vertexCount) {
  if (vertexCount <= 200) return 1;
  if (vertexCount <= 300) return 2;
  if (vertexCount <= 500) return 8;
  if (vertexCount <= 5000) return 10;
  return 20;
}

namespace {

// Expects the target vertex array to be bound, since the attribute pointer is recorded there.
// Stride 0 means tightly packed values.
void uploadAttribute(GlBuffer& buffer, GLuint location, GLint components, const std::vector<float>& data) {
  buffer = GlBuffer::create();
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               GL_STATIC_DRAW);
  glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(location);
}

// The arrays and collision shapes of one mesh of a model file, made without GL.
ParsedSubMesh parseSubMesh(const aiMesh& source) {
  ParsedSubMesh sub;
  const int n = static_cast<int>(source.mNumVertices);
  const int f = static_cast<int>(source.mNumFaces);

  const int step = hullSamplingStep(n);
  sub.convexHullShape = std::make_unique<btConvexHullShape>(nullptr, 0, static_cast<int>(sizeof(btVector3)));
  // 32-bit indices and four-component vertices. The tree shape made from this data keeps a pointer
  // to it, so the data must outlive that shape.
  sub.triangleData = std::make_unique<btTriangleMesh>(true, true);

  if (source.HasPositions() && n > 0) {
    sub.positions.resize(static_cast<size_t>(n) * 3);
    btVector3 farthest(0, 0, 0);
    btScalar farthestLength2 = 0;
    btVector3 first;
    btVector3 second;
    for (int i = 0; i < n; ++i) {
      const aiVector3D& v = source.mVertices[i];
      sub.positions[static_cast<size_t>(i) * 3 + 0] = v.x;
      sub.positions[static_cast<size_t>(i) * 3 + 1] = v.y;
      sub.positions[static_cast<size_t>(i) * 3 + 2] = v.z;
      const btVector3 p(v.x, v.y, v.z);
      // With 1000 vertices the step is 10, so vertices 8, 18, up to 998 are added: 100 points. The
      // first one taken lies below the vertex count in each size band, so a mesh with vertices has
      // a non-empty hull.
      if ((i + 2) % step == 0) sub.convexHullShape->addPoint(p, true);
      // Comparing squared lengths avoids a square root per vertex; the one root is taken after the
      // loop.
      if (p.length2() > farthestLength2) {
        farthestLength2 = p.length2();
        farthest = p;
      }
      // Triangles follow vertex order, not the face indices. Seven vertices give (0, 1, 2) and (3,
      // 4, 5); the seventh only fills `first` and is dropped.
      switch (i % 3) {
        case 0:
          first = p;
          break;
        case 1:
          second = p;
          break;
        default:
          sub.triangleData->addTriangle(first, second, p, false);
          break;
      }
    }
    sub.boundingRadius = farthest.length();
    sub.convexHullShape->setLocalScaling(btVector3(1, 1, 1));
  }

  if (source.HasTextureCoords(0) && n > 0) {
    sub.texCoords.resize(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
      sub.texCoords[static_cast<size_t>(i) * 2 + 0] = source.mTextureCoords[0][i].x;
      // A v of 0.25 is stored as -0.25, which repeat wrapping samples at 0.75, the same as 1 - v.
      sub.texCoords[static_cast<size_t>(i) * 2 + 1] = -source.mTextureCoords[0][i].y;
    }
  }

  if (source.HasNormals() && n > 0) {
    sub.normals.resize(static_cast<size_t>(n) * 3);
    for (int i = 0; i < n; ++i) {
      sub.normals[static_cast<size_t>(i) * 3 + 0] = source.mNormals[i].x;
      sub.normals[static_cast<size_t>(i) * 3 + 1] = source.mNormals[i].y;
      sub.normals[static_cast<size_t>(i) * 3 + 2] = source.mNormals[i].z;
    }
  }

  if (source.HasFaces() && f > 0) {
    // Only the first three corners of a face are drawn: the model files hold triangles.
    sub.indices.assign(static_cast<size_t>(f) * 3, 0);
    for (int k = 0; k < f; ++k) {
      const aiFace& face = source.mFaces[k];
      // Face k starts at index 3k whatever its corner count. A two-corner face (4, 5) becomes 4,
      // 5, 0, the last from the zero fill.
      for (unsigned c = 0; c < 3 && c < face.mNumIndices; ++c)
        sub.indices[static_cast<size_t>(k) * 3 + c] = face.mIndices[c];
    }
  }

  // Bullet cannot build a bounding-volume tree over no triangles (it crashes), and a shape
  // without one cannot be queried: a sub-mesh of points or lines has no triangle shape.
  if (sub.triangleData->getNumTriangles() > 0)
    sub.triangleMeshShape = std::make_unique<btBvhTriangleMeshShape>(sub.triangleData.get(), true, true);
  return sub;
}

// Uploads the arrays into GL buffers and takes over the shapes.
SubMesh* buildSubMesh(ParsedSubMesh& parsed) {
  SubMesh* sub = new SubMesh();
  sub->vertexArray = GlVertexArray::create();
  // Bound before the uploads so that it records the attribute pointers and the index buffer.
  glBindVertexArray(sub->vertexArray);
  if (!parsed.positions.empty()) uploadAttribute(sub->positionBuffer, 0, 3, parsed.positions);
  if (!parsed.texCoords.empty()) uploadAttribute(sub->texCoordBuffer, 2, 2, parsed.texCoords);
  if (!parsed.normals.empty()) uploadAttribute(sub->normalBuffer, 1, 3, parsed.normals);
  if (!parsed.indices.empty()) {
    sub->indexBuffer = GlBuffer::create();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sub->indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(parsed.indices.size() * sizeof(GLuint)),
                 parsed.indices.data(), GL_STATIC_DRAW);
  }
  // Stays 0 without faces, and Mesh::draw then issues a call that draws nothing.
  sub->indexCount = static_cast<int>(parsed.indices.size());
  sub->boundingRadius = parsed.boundingRadius;
  // release() hands over ownership, so destroying `parsed` later frees none of these shapes. A
  // missing triangle shape is passed on as null.
  sub->convexHullShape = parsed.convexHullShape.release();
  sub->triangleData = parsed.triangleData.release();
  sub->triangleMeshShape = parsed.triangleMeshShape.release();
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);
  return sub;
}

// One instance for the process, built on the first call, so queueing, taking and stopping share
// the same state.
Prefetcher<ParsedModel>& prefetcher() {
  static Prefetcher<ParsedModel> models(parseModel);
  return models;
}

}  // namespace

// Defaulted here, where the Bullet types are complete; the header only forward-declares them, and
// unique_ptr needs the full type to delete.
ParsedSubMesh::ParsedSubMesh() = default;
ParsedSubMesh::~ParsedSubMesh() = default;
ParsedSubMesh::ParsedSubMesh(ParsedSubMesh&&) noexcept = default;
ParsedSubMesh& ParsedSubMesh::operator=(ParsedSubMesh&&) noexcept = default;

namespace {

// The meshes of a scene Assimp read (null when it could not, with `importer` saying why).
ParsedModel parseScene(const Assimp::Importer& importer, const aiScene* scene, const std::string& name) {
  ParsedModel model;
  if (scene == nullptr) {
    model.error = importer.GetErrorString();
    return model;
  }
  // A file that parses but holds no mesh is as broken as a missing one: every user of a model
  // takes its first sub-mesh.
  if (scene->mNumMeshes == 0) {
    model.error = "no mesh in \"" + name + "\".";
    return model;
  }
  for (unsigned i = 0; i < scene->mNumMeshes; ++i)
    model.subMeshes.push_back(parseSubMesh(*scene->mMeshes[i]));
  return model;
}

}  // namespace

ParsedModel parseModel(const std::string& path) {
  // The importer owns the scene and frees it when it goes out of scope, so parseScene must copy
  // out all it needs before this returns.
  Assimp::Importer importer;
  // Flags of 0 request no post-processing. Merging identical vertices, for example, would upset
  // the reading of consecutive triples as triangles in parseSubMesh.
  const aiScene* scene = importer.ReadFile(path, 0);
  return parseScene(importer, scene, path);
}

ParsedModel parseModelBytes(const std::string& bytes, const char* hint) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, hint);
  return parseScene(importer, scene, std::string("a file of ") + std::to_string(bytes.size()) + " bytes");
}

void prefetchModels(const std::vector<std::string>& paths) { prefetcher().queue(paths); }

void stopModelPrefetch() { prefetcher().stop(); }

SubMesh::~SubMesh() {
  // The tree shape goes before the triangle data it points into. Deleting null is harmless, so a
  // sub-mesh without triangles needs no check.
  delete triangleMeshShape;
  delete triangleData;
  delete convexHullShape;
}

Mesh::Mesh(const std::string& path) {
  ParsedModel model = prefetcher().take(path);
  if (!model.error.empty()) {
    std::printf("Unable to laod mesh: %s\n", model.error.c_str());
    fatalError("ERROR: Could not load model '" + path + "'.");
  }
  // GL work starts only here, so a Mesh must be constructed with a current context, even when its
  // file was parsed ahead.
  for (ParsedSubMesh& parsed : model.subMeshes) subMeshes.push_back(buildSubMesh(parsed));
}

Mesh::~Mesh() {
  for (SubMesh* sub : subMeshes) delete sub;
}

void Mesh::draw() {
  for (SubMesh* sub : subMeshes) {
    glBindVertexArray(sub->vertexArray);
    // The null is a byte offset of 0 into the index buffer recorded by the vertex array.
    glDrawElements(GL_TRIANGLES, sub->indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
  }
}

// The cache keeps ownership, so callers must not delete the result. Keys are compared as spelled:
// two spellings of one path load two meshes.
Mesh* getMesh(const std::string& path) {
  auto found = meshCache.find(path);
  if (found != meshCache.end()) return found->second;
  Mesh* mesh = new Mesh(path);
  meshCache.emplace(path, mesh);
  return mesh;
}

// Pointers from getMesh and shapes borrowed from those meshes dangle afterwards, so their users
// must be finished first.
void clearMeshCache() {
  for (auto& entry : meshCache) delete entry.second;
  meshCache.clear();
}
