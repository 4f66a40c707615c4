#include "render/Mesh.h"

#include <btBulletCollisionCommon.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <cstdio>
#include <vector>

#include "base/FatalError.h"

std::unordered_map<std::string, Mesh*> meshCache;

int hullSamplingStep(int vertexCount) {
  if (vertexCount <= 200) return 1;
  if (vertexCount <= 300) return 2;
  if (vertexCount <= 500) return 8;
  if (vertexCount <= 5000) return 10;
  return 20;
}

namespace {

void uploadAttribute(GlBuffer& buffer, GLuint location, GLint components,
                     const std::vector<float>& data) {
  buffer = GlBuffer::create();
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
               GL_STATIC_DRAW);
  glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(location);
}

SubMesh* buildSubMesh(const aiMesh& source) {
  SubMesh* sub = new SubMesh();
  const int n = static_cast<int>(source.mNumVertices);
  const int f = static_cast<int>(source.mNumFaces);

  sub->vertexArray = GlVertexArray::create();
  glBindVertexArray(sub->vertexArray);
  sub->indexCount = 3 * f;

  const int step = hullSamplingStep(n);
  sub->convexHullShape = new btConvexHullShape(nullptr, 0, sizeof(btVector3));
  sub->triangleData = new btTriangleMesh(true, true);

  if (source.HasPositions() && n > 0) {
    std::vector<float> positions(static_cast<size_t>(n) * 3);
    btVector3 farthest(0, 0, 0);
    btScalar farthestLength2 = 0;
    btVector3 first;
    btVector3 second;
    for (int i = 0; i < n; ++i) {
      const aiVector3D& v = source.mVertices[i];
      positions[static_cast<size_t>(i) * 3 + 0] = v.x;
      positions[static_cast<size_t>(i) * 3 + 1] = v.y;
      positions[static_cast<size_t>(i) * 3 + 2] = v.z;
      const btVector3 p(v.x, v.y, v.z);
      if ((i + 2) % step == 0) sub->convexHullShape->addPoint(p, true);
      if (p.length2() > farthestLength2) {
        farthestLength2 = p.length2();
        farthest = p;
      }
      switch (i % 3) {
        case 0: first = p; break;
        case 1: second = p; break;
        default: sub->triangleData->addTriangle(first, second, p, false); break;
      }
    }
    sub->boundingRadius = farthest.length();
    uploadAttribute(sub->positionBuffer, 0, 3, positions);
    sub->convexHullShape->setLocalScaling(btVector3(1, 1, 1));
  }

  if (source.HasTextureCoords(0) && n > 0) {
    std::vector<float> texCoords(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
      texCoords[static_cast<size_t>(i) * 2 + 0] = source.mTextureCoords[0][i].x;
      texCoords[static_cast<size_t>(i) * 2 + 1] = -source.mTextureCoords[0][i].y;
    }
    uploadAttribute(sub->texCoordBuffer, 2, 2, texCoords);
  }

  if (source.HasNormals() && n > 0) {
    std::vector<float> normals(static_cast<size_t>(n) * 3);
    for (int i = 0; i < n; ++i) {
      normals[static_cast<size_t>(i) * 3 + 0] = source.mNormals[i].x;
      normals[static_cast<size_t>(i) * 3 + 1] = source.mNormals[i].y;
      normals[static_cast<size_t>(i) * 3 + 2] = source.mNormals[i].z;
    }
    uploadAttribute(sub->normalBuffer, 1, 3, normals);
  }

  if (source.HasFaces() && f > 0) {
    // Only the first three corners of a face are drawn: the model files hold triangles.
    std::vector<GLuint> indices(static_cast<size_t>(f) * 3, 0);
    for (int k = 0; k < f; ++k) {
      const aiFace& face = source.mFaces[k];
      for (unsigned c = 0; c < 3 && c < face.mNumIndices; ++c)
        indices[static_cast<size_t>(k) * 3 + c] = face.mIndices[c];
    }
    sub->indexBuffer = GlBuffer::create();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sub->indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
  }

  // Bullet cannot build a bounding-volume tree over no triangles (it crashes), and a shape
  // without one cannot be queried: a sub-mesh of points or lines has no triangle shape.
  if (sub->triangleData->getNumTriangles() > 0)
    sub->triangleMeshShape = new btBvhTriangleMeshShape(sub->triangleData, true, true);

  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);
  return sub;
}

}  // namespace

SubMesh::~SubMesh() {
  delete triangleMeshShape;
  delete triangleData;
  delete convexHullShape;
}

Mesh::Mesh(const std::string& path) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, 0);
  if (scene == nullptr) {
    std::printf("Unable to laod mesh: %s\n", importer.GetErrorString());
    fatalError("ERROR: Could not load model '" + path + "'.");
  }
  // A file that parses but holds no mesh is as broken as a missing one: every user of a model
  // takes its first sub-mesh.
  if (scene->mNumMeshes == 0) {
    std::printf("Unable to laod mesh: no mesh in \"%s\".\n", path.c_str());
    fatalError("ERROR: Could not load model '" + path + "'.");
  }
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) subMeshes.push_back(buildSubMesh(*scene->mMeshes[i]));
}

Mesh::~Mesh() {
  for (SubMesh* sub : subMeshes) delete sub;
}

void Mesh::draw() {
  for (SubMesh* sub : subMeshes) {
    glBindVertexArray(sub->vertexArray);
    glDrawElements(GL_TRIANGLES, sub->indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
  }
}

Mesh* getMesh(const std::string& path) {
  auto found = meshCache.find(path);
  if (found != meshCache.end()) return found->second;
  Mesh* mesh = new Mesh(path);
  meshCache.emplace(path, mesh);
  return mesh;
}

void clearMeshCache() {
  for (auto& entry : meshCache) delete entry.second;
  meshCache.clear();
}
