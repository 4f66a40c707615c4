/*
 * Collects triangles three corners at a time and writes them out as OBJ text. The face builders
 * settle the winding and then hand over to triangle(), the one place that adds to the corner list,
 * so its snapping and size test cover appended and mirrored meshes too. Faces share no vertices: a
 * corner's place in the list is also its index in the written file.
 */
#include "ModelMesh.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace content {

namespace {

// A vector too short to have a direction becomes +y, which avoids dividing by zero and putting NaN
// into a normal.
glm::vec3 safeNormalize(glm::vec3 v) {
  const float length = glm::length(v);
  return length > 1e-12f ? v / length : glm::vec3(0.0f, 1.0f, 0.0f);
}

// Prints a number with five decimals and no negative zero, so output bytes are stable.
void putNumber(std::FILE* file, float value) {
  // A tiny negative such as -0.000001 rounds to "-0.00000", which would differ in bytes from a
  // plain zero.
  char text[32];
  std::snprintf(text, sizeof text, "%.5f", static_cast<double>(value));
  if (std::string(text) == "-0.00000") std::snprintf(text, sizeof text, "0.00000");
  std::fputs(text, file);
}

// Positions are kept on the grid the OBJ text can hold, so that a triangle judged sound here is
// still sound when read back.
glm::vec3 onWrittenGrid(glm::vec3 p) {
  return glm::vec3(std::round(p.x * 1e5f) / 1e5f, std::round(p.y * 1e5f) / 1e5f,
                   std::round(p.z * 1e5f) / 1e5f);
}

}  // namespace

void ModelMesh::triangle(const ModelVertex& a, const ModelVertex& b, const ModelVertex& c) {
  ModelVertex corner[3] = {a, b, c};
  for (ModelVertex& v : corner) v.position = onWrittenGrid(v.position);
  // The length of this cross product is twice the triangle's area. It is taken after snapping
  // because corners can merge there: x = 1.000001 and x = 1.000004 both become 1.00000.
  const glm::vec3 area =
      glm::cross(corner[1].position - corner[0].position, corner[2].position - corner[0].position);
  if (glm::length(area) < 1e-8f) return;  // too small to draw or to collide with
  corners.insert(corners.end(), corner, corner + 3);
}

void ModelMesh::flatTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec2 ta, glm::vec2 tb, glm::vec2 tc,
                             glm::vec3 outward) {
  glm::vec3 normal = glm::cross(b - a, c - a);
  if (glm::length(normal) < 1e-12f) return;  // degenerate: nothing to draw or collide with
  // Only the sign counts, so `outward` may have any length. For a = (0,0,0), b = (1,0,0), c =
  // (0,0,1) the normal is (0,-1,0); with outward (0,1,0), b and c change places and the normal
  // becomes (0,1,0).
  if (glm::dot(normal, outward) < 0.0f) {
    std::swap(b, c);
    std::swap(tb, tc);
    normal = -normal;
  }
  normal = safeNormalize(normal);
  triangle({a, normal, ta}, {b, normal, tb}, {c, normal, tc});
}

void ModelMesh::flatQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 ta, glm::vec2 tb,
                         glm::vec2 tc, glm::vec2 td, glm::vec3 outward) {
  // Each half gets its own normal and its own size test, so a quad with two equal neighbouring
  // corners still yields one triangle.
  flatTriangle(a, b, c, ta, tb, tc, outward);
  flatTriangle(a, c, d, ta, tc, td, outward);
}

void ModelMesh::smoothQuad(const ModelVertex& a, const ModelVertex& b, const ModelVertex& c,
                           const ModelVertex& d) {
  // Left as a sum, since only its direction is used to choose the winding.
  const glm::vec3 mean = a.normal + b.normal + c.normal + d.normal;
  auto add = [&](const ModelVertex& p, const ModelVertex& q, const ModelVertex& r) {
    const glm::vec3 winding = glm::cross(q.position - p.position, r.position - p.position);
    if (glm::length(winding) < 1e-12f) return;
    // Whole vertices are exchanged, so normals and texture coordinates stay with their positions.
    if (glm::dot(winding, mean) < 0.0f)
      triangle(p, r, q);
    else
      triangle(p, q, r);
  };
  add(a, b, c);
  add(a, c, d);
}

void ModelMesh::append(const ModelMesh& other, const glm::mat4& transform) {
  // The inverse transpose keeps normals perpendicular under uneven scaling. It needs a transform
  // whose 3x3 part can be inverted, so no axis may be scaled to zero.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  // A negative determinant, such as -1 for scale (1,-1,1), reverses the winding; exchanging the
  // last two corners below turns it back.
  const bool mirrors = glm::determinant(glm::mat3(transform)) < 0.0f;
  const auto& source = other.corners;
  for (size_t i = 0; i + 2 < source.size(); i += 3) {
    ModelVertex moved[3];
    for (int k = 0; k < 3; ++k) {
      const ModelVertex& v = source[i + k];
      moved[k].position = glm::vec3(transform * glm::vec4(v.position, 1.0f));
      moved[k].normal = safeNormalize(normalMatrix * v.normal);
      moved[k].uv = v.uv;
    }
    if (mirrors)
      triangle(moved[0], moved[2], moved[1]);
    else
      triangle(moved[0], moved[1], moved[2]);
  }
}

void ModelMesh::mirrorX() {
  // The result goes into a second mesh because append() reads its source while adding to its
  // target.
  ModelMesh mirrored;
  mirrored.append(*this, glm::mat4(glm::vec4(-1, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, 1, 0),
                                   glm::vec4(0, 0, 0, 1)));
  corners.swap(mirrored.corners);
}

void ModelMesh::boundingBox(glm::vec3& low, glm::vec3& high) const {
  // An empty mesh keeps these start values, so low ends up greater than high.
  low = glm::vec3(1e30f);
  high = glm::vec3(-1e30f);
  for (const ModelVertex& v : corners) {
    low = glm::min(low, v.position);
    high = glm::max(high, v.position);
  }
}

bool writeObj(const std::string& path, const std::string& name, const ModelMesh& mesh) {
  std::error_code error;
  const std::filesystem::path target(path);
  // A failure here is not reported by itself; it shows when the file cannot be opened.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
  // Binary mode stops newline translation, which would change the bytes between platforms.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    std::printf("writeObj: cannot open %s for writing\n", path.c_str());
    return false;
  }
  const auto& corners = mesh.vertices();
  std::fprintf(file, "# %zu triangles\no %s\n", mesh.triangleCount(), name.c_str());
  for (const ModelVertex& v : corners) {
    std::fputs("v ", file);
    putNumber(file, v.position.x);
    std::fputc(' ', file);
    putNumber(file, v.position.y);
    std::fputc(' ', file);
    putNumber(file, v.position.z);
    std::fputc('\n', file);
  }
  for (const ModelVertex& v : corners) {
    std::fputs("vt ", file);
    putNumber(file, v.uv.x);
    std::fputc(' ', file);
    putNumber(file, v.uv.y);
    std::fputc('\n', file);
  }
  for (const ModelVertex& v : corners) {
    std::fputs("vn ", file);
    putNumber(file, v.normal.x);
    std::fputc(' ', file);
    putNumber(file, v.normal.y);
    std::fputc(' ', file);
    putNumber(file, v.normal.z);
    std::fputc('\n', file);
  }
  // OBJ indices start at 1, and one index serves position, texture coordinate and normal alike:
  // the second triangle (i = 3) uses 4, 5 and 6.
  for (size_t i = 0; i + 2 < corners.size(); i += 3)
    std::fprintf(file, "f %zu/%zu/%zu %zu/%zu/%zu %zu/%zu/%zu\n", i + 1, i + 1, i + 1, i + 2, i + 2, i + 2,
                 i + 3, i + 3, i + 3);
  // Buffered output may fail only when flushed, so the check has to come before the file is
  // closed.
  const bool ok = std::fflush(file) == 0 && !std::ferror(file);
  std::fclose(file);
  if (!ok) std::printf("writeObj: writing %s failed\n", path.c_str());
  return ok;
}

}  // namespace content
