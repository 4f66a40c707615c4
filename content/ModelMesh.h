#pragma once
// Plain triangle soup for the generated models: every corner carries its own position, normal
// and texture coordinate, so an OBJ written from it reads back (without post-processing) as one
// vertex per face corner, consecutive triples being the faces.
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace content {

struct ModelVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

class ModelMesh {
 public:
  // Corners in counter-clockwise order seen from the side their normals point to.
  void triangle(const ModelVertex& a, const ModelVertex& b, const ModelVertex& c);
  // Flat-shaded triangle: the normal comes from the winding, which is turned round first when
  // it would point against `outward`.
  void flatTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec2 ta, glm::vec2 tb, glm::vec2 tc,
                    glm::vec3 outward);
  // Flat quad a-b-c-d (a convex quadrilateral given around its edge), split along a-c.
  void flatQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 ta, glm::vec2 tb, glm::vec2 tc,
                glm::vec2 td, glm::vec3 outward);
  // Smooth quad: each corner brings its own normal; the winding follows the mean normal.
  void smoothQuad(const ModelVertex& a, const ModelVertex& b, const ModelVertex& c, const ModelVertex& d);

  // Appends `other` moved by `transform` (normals by its inverse transpose; a mirroring transform
  // keeps the faces counter-clockwise seen from outside).
  void append(const ModelMesh& other, const glm::mat4& transform = glm::mat4(1.0f));
  // Mirrors the mesh in x (x -> -x), keeping every face counter-clockwise seen from outside.
  void mirrorX();

  const std::vector<ModelVertex>& vertices() const { return corners; }
  size_t triangleCount() const { return corners.size() / 3; }
  void boundingBox(glm::vec3& low, glm::vec3& high) const;

 private:
  std::vector<ModelVertex> corners;
};

// Writes `mesh` as one OBJ object named `name` (v/vt/vn per corner, triangles in order), creating
// the folders on the way. Numbers use a fixed format, so equal meshes give equal bytes.
bool writeObj(const std::string& path, const std::string& name, const ModelMesh& mesh);

}  // namespace content
