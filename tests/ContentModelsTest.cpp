// The generated models, read the way the game reads them (Assimp, no post-processing): every file
// present and made of triangles with one vertex per corner, normals and texture coordinates; the
// measures that placement and physics rely on; the curves' roads over the floor that their
// compound shape gives, walled on both edges, and meeting the straights; the title menu laid out
// for its turned camera.
#include <assimp/scene.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "measures/MenuLayout.h"
#include "world/StreetPieces.h"

namespace {

struct Corner {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
};

// The corners of a model's first (and only) mesh, in order; empty with a failure when the file
// cannot be read as the game reads it.
std::vector<Corner> loadCorners(const std::string& path) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, 0);
  std::vector<Corner> corners;
  if (!scene || scene->mNumMeshes == 0) {
    ADD_FAILURE() << path << ": " << importer.GetErrorString();
    return corners;
  }
  const aiMesh* mesh = scene->mMeshes[0];
  if (!mesh->HasNormals() || !mesh->HasTextureCoords(0)) {
    ADD_FAILURE() << path << ": normals or texture coordinates missing";
    return corners;
  }
  for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
    const aiVector3D p = mesh->mVertices[i], n = mesh->mNormals[i], t = mesh->mTextureCoords[0][i];
    corners.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}});
  }
  return corners;
}

void boundsOf(const std::vector<Corner>& corners, glm::vec3& low, glm::vec3& high) {
  low = glm::vec3(1e30f);
  high = glm::vec3(-1e30f);
  for (const Corner& c : corners) {
    low = glm::min(low, c.position);
    high = glm::max(high, c.position);
  }
}

// ---- Every model ---------------------------------------------------------------------------

struct ModelCase {
  const char* path;
  glm::vec3 low, high;  // the model must lie within these bounds...
  bool exact;           // ...and reach them on every axis
};

const float kOpen = 1e6f;  // no bound on that side

const ModelCase kModels[] = {
    {"Geometry/cube.obj", {-1, -1, -1}, {1, 1, 1}, true},
    {"Geometry/test1.obj", {-1, -1, -1}, {1, 1, 1}, true},
    // The chassis box is (+-2.5, 0.5 .. 1.5, +-5) in the frame the ship is drawn in.
    {"Geometry/ship4.obj", {-2.5f, 0.5f, -5}, {2.5f, 2.0f, 5}, false},
    // Far plane 500: the sky around the camera stays well inside it.
    {"Geometry/skybox3.obj", {-300, -300, -300}, {300, 300, 300}, false},
    // Trigger of 140 x 140 x 6.
    {"Geometry/portal.obj", {-70, -70, -3.6f}, {70, 70, 3.6f}, false},
    {"Geometry/totem_pole.obj", {-kOpen, -kOpen, -kOpen}, {kOpen, kOpen, kOpen}, false},
    // Drawn at scale 4 over the pole body, a cylinder 160 tall and 2 in radius about the origin.
    {"Geometry/wind_wheel.obj", {-1.2f, -20, -1}, {1.2f, 20.5f, 1}, false},
    {"Geometry/wind_wheel_teil.obj", {-1, -1.2f, -1}, {16.5f, 1, 1}, false},
    {"Geometry/field_t1.obj", {-4, -4, -4}, {4, 4, 4}, false},
    // Road 80 x 480 centred on the origin; its drawn top (0.5 lower) is the road body's top.
    {"Geometry/Street/StreetStraightNew.obj", {-40, -0.5f, -240}, {40, 1.5f, 240}, true},
    {"Geometry/Street/StreetStraightNewPlane.obj", {-40, -0.5f, -240}, {40, 1.5f, 240}, true},
    // Walls, lifted by 3 onto the edges at x = +-40: from below the road to 12.5 above it.
    {"Geometry/Street/StreetStraight_Wall.obj", {-2, -4, -240}, {2, 10.5f, 240}, true},
    {"Geometry/Street/StreetStraight_WallPlane.obj", {-2, -4, -240}, {2, 10.5f, 240}, true},
    {"Geometry/Street/StreetStraight_Wallback.obj", {-42, -4, -2}, {42, 10.5f, 2}, true},
    {"Geometry/Street/StreetCurveLeftNewLine.obj", {-240, -0.5f, -240}, {240, 1.5f, 240}, false},
    {"Geometry/Street/StreetCurveLeftNewPlane.obj", {-240, -0.5f, -240}, {240, 1.5f, 240}, false},
    {"Geometry/Street/StreetCurveLeftNewLine_borderLeft.obj", {-240, -1, -240}, {240, 15, 240}, false},
    {"Geometry/Street/StreetCurveLeftNewLine_borderRight22.obj", {-240, -1, -240}, {240, 15, 240}, false},
    {"Geometry/Street/StreetCurveLeftNewPlaneBorder.obj", {-240, -1, -240}, {240, 15, 240}, false},
    {"Geometry/Street/StreetCurveRightNewLine.obj", {-240, -0.5f, -240}, {240, 1.5f, 240}, false},
    {"Geometry/Street/StreetCurveRightNewPlane.obj", {-240, -0.5f, -240}, {240, 1.5f, 240}, false},
    {"Geometry/Street/StreetCurveRightNewLine_borderLeft.obj", {-240, -1, -240}, {240, 15, 240}, false},
    {"Geometry/Street/StreetCurveRightNewLine_borderLeft22.obj", {-240, -1, -240}, {240, 15, 240}, false},
    {"Geometry/Street/StreetCurveRightNewLine_borderRight.obj", {-240, -1, -240}, {240, 15, 240}, false},
    {"Geometry/Street/StreetCurveRightNewLine_borderRight22.obj", {-240, -1, -240}, {240, 15, 240}, false},
    {"Geometry/Street/StreetCurveRightNewPlaneBorder.obj", {-240, -1, -240}, {240, 15, 240}, false},
    {"Geometry/Menue/Welcome.obj", {-kOpen, -kOpen, -kOpen}, {kOpen, kOpen, kOpen}, false},
    {"Geometry/Menue/Vortrack.obj", {-kOpen, -kOpen, -kOpen}, {kOpen, kOpen, kOpen}, false},
    {"Geometry/Menue/PressText.obj", {-kOpen, -kOpen, -kOpen}, {kOpen, kOpen, kOpen}, false},
    {"Geometry/Menue/CopyRight.obj", {-kOpen, -kOpen, -kOpen}, {kOpen, kOpen, kOpen}, false},
};

class ContentModelsTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ContentModelsTest, IsOneMeshOfTrianglesWithAVertexPerCornerInOrder) {
  const ModelCase& c = GetParam();
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(c.path, 0);
  ASSERT_NE(scene, nullptr) << c.path << ": " << importer.GetErrorString();
  // Collision shapes come from the first mesh only, so a model is a single mesh.
  ASSERT_EQ(scene->mNumMeshes, 1u) << c.path;
  const aiMesh* mesh = scene->mMeshes[0];
  ASSERT_GT(mesh->mNumFaces, 0u) << c.path;
  EXPECT_EQ(mesh->mNumVertices, 3 * mesh->mNumFaces) << c.path;
  EXPECT_TRUE(mesh->HasNormals()) << c.path;
  EXPECT_TRUE(mesh->HasTextureCoords(0)) << c.path;
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    ASSERT_EQ(face.mNumIndices, 3u) << c.path << " face " << f;
    for (unsigned k = 0; k < 3; ++k) ASSERT_EQ(face.mIndices[k], 3 * f + k) << c.path << " face " << f;
  }
}

TEST_P(ContentModelsTest, HasUnitNormalsOnTheFrontOfEveryTriangle) {
  const ModelCase& c = GetParam();
  const std::vector<Corner> corners = loadCorners(c.path);
  ASSERT_FALSE(corners.empty());
  int against = 0;
  for (size_t i = 0; i + 2 < corners.size(); i += 3) {
    const glm::vec3 face = glm::cross(corners[i + 1].position - corners[i].position,
                                      corners[i + 2].position - corners[i].position);
    ASSERT_GT(glm::length(face), 0.0f) << c.path << ": degenerate triangle " << i / 3;
    for (int k = 0; k < 3; ++k) {
      ASSERT_NEAR(glm::length(corners[i + k].normal), 1.0f, 1e-3f) << c.path << " corner " << i + k;
      if (glm::dot(corners[i + k].normal, face) < 0.0f && against++ < 3)
        ADD_FAILURE() << c.path << ": normal against the winding at triangle " << i / 3;
    }
  }
  // Counter-clockwise seen from the side the normals point to (smooth normals may lean a little).
  EXPECT_EQ(against, 0) << c.path;
}

TEST_P(ContentModelsTest, StaysWithinItsMeasures) {
  const ModelCase& c = GetParam();
  const std::vector<Corner> corners = loadCorners(c.path);
  ASSERT_FALSE(corners.empty());
  glm::vec3 low, high;
  boundsOf(corners, low, high);
  const float tolerance = 1e-3f;
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_GE(low[axis], c.low[axis] - tolerance) << c.path << " axis " << axis;
    EXPECT_LE(high[axis], c.high[axis] + tolerance) << c.path << " axis " << axis;
    if (c.exact) {
      EXPECT_NEAR(low[axis], c.low[axis], tolerance) << c.path << " axis " << axis;
      EXPECT_NEAR(high[axis], c.high[axis], tolerance) << c.path << " axis " << axis;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ContentModelsTest, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                           std::string name = info.param.path;
                           name = name.substr(name.find('/') + 1);
                           name = name.substr(0, name.size() - 4);
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// A race draws its opaque models without their back faces, so each must be wound
// counter-clockwise seen from outside: the volume its triangles enclose is then positive (a model
// turned inside out would show its far side). The sky is seen from inside, and the menu draws
// with both sides.
TEST(ContentModelsWinding, RaceModelsFaceOutwards) {
  for (const ModelCase& c : kModels) {
    const std::string path = c.path;
    if (path == "Geometry/skybox3.obj" || path.rfind("Geometry/Menue/", 0) == 0) continue;
    const std::vector<Corner> corners = loadCorners(c.path);
    ASSERT_FALSE(corners.empty()) << path;
    double volume = 0.0;
    for (size_t i = 0; i + 2 < corners.size(); i += 3)
      volume += glm::dot(glm::dvec3(corners[i].position), glm::cross(glm::dvec3(corners[i + 1].position),
                                                                     glm::dvec3(corners[i + 2].position))) /
                6.0;
    EXPECT_GT(volume, 0.0) << path;
  }
}

// The straights' walls and the back wall collide as the convex hull of a sample of their
// vertices (all of them up to 200, every second one up to 300, then sparser). The sample must
// still reach the wall's full extent, or the body would be thinner or lower than the picture.
TEST(ContentWallsTest, HullSampleSpansTheWallAsDrawn) {
  for (const char* path :
       {"Geometry/Street/StreetStraight_Wall.obj", "Geometry/Street/StreetStraight_WallPlane.obj",
        "Geometry/Street/StreetStraight_Wallback.obj"}) {
    const std::vector<Corner> corners = loadCorners(path);
    ASSERT_FALSE(corners.empty()) << path;
    const size_t n = corners.size();
    const size_t step = n <= 200 ? 1 : n <= 300 ? 2 : n <= 500 ? 8 : n <= 5000 ? 10 : 20;
    std::vector<Corner> sample;
    for (size_t i = 0; i < n; ++i)
      if ((i + 2) % step == 0) sample.push_back(corners[i]);
    glm::vec3 low, high, sampleLow, sampleHigh;
    boundsOf(corners, low, high);
    boundsOf(sample, sampleLow, sampleHigh);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_FLOAT_EQ(sampleLow[axis], low[axis]) << path << " axis " << axis;
      EXPECT_FLOAT_EQ(sampleHigh[axis], high[axis]) << path << " axis " << axis;
    }
  }
}

// ---- Curves --------------------------------------------------------------------------------

// The curve's floor as the game builds it (six boxes of the track measures; the left one the
// mirror image). The compound sits at the road body's origin, in the model's own frame.
class CurveFloor {
 public:
  explicit CurveFloor(bool left) : compound_(street::makeCurveFloorShape(left)) {}

  // Whether (x, z) lies over one of the boxes, within `tolerance`.
  bool covers(float x, float z, float tolerance = 1e-2f) const {
    for (int i = 0; i < compound_->getNumChildShapes(); ++i) {
      const btVector3 local = compound_->getChildTransform(i).invXform(btVector3(x, 0, z));
      const btVector3 half =
          static_cast<const btBoxShape*>(compound_->getChildShape(i))->getHalfExtentsWithMargin();
      if (std::fabs(local.x()) <= half.x() + tolerance && std::fabs(local.z()) <= half.z() + tolerance)
        return true;
    }
    return false;
  }

 private:
  std::unique_ptr<btCompoundShape> compound_;
};

struct CurveCase {
  const char* name;
  bool left;
  const char* road;
  std::vector<const char*> borders;  // the border models, drawn or collided with
  std::vector<const char*> walls;    // the two borders one world collides with
  float entryX;                      // centre of the entry edge on z = 240
  float exitX;                       // the exit edge lies on this x, centred on z = -200
};

const CurveCase kCurves[] = {
    {"Left",
     true,
     "Geometry/Street/StreetCurveLeftNewLine.obj",
     {"Geometry/Street/StreetCurveLeftNewLine_borderLeft.obj",
      "Geometry/Street/StreetCurveLeftNewLine_borderRight22.obj",
      "Geometry/Street/StreetCurveLeftNewPlaneBorder.obj"},
     {"Geometry/Street/StreetCurveLeftNewLine_borderLeft.obj",
      "Geometry/Street/StreetCurveLeftNewLine_borderRight22.obj"},
     200,
     -240},
    {"LeftBright",
     true,
     "Geometry/Street/StreetCurveLeftNewPlane.obj",
     {"Geometry/Street/StreetCurveLeftNewPlaneBorder.obj"},
     {"Geometry/Street/StreetCurveLeftNewLine_borderLeft.obj",
      "Geometry/Street/StreetCurveLeftNewLine_borderRight22.obj"},
     200,
     -240},
    {"Right",
     false,
     "Geometry/Street/StreetCurveRightNewLine.obj",
     {"Geometry/Street/StreetCurveRightNewLine_borderLeft22.obj",
      "Geometry/Street/StreetCurveRightNewLine_borderRight22.obj",
      "Geometry/Street/StreetCurveRightNewPlaneBorder.obj"},
     {"Geometry/Street/StreetCurveRightNewLine_borderLeft22.obj",
      "Geometry/Street/StreetCurveRightNewLine_borderRight22.obj"},
     -200,
     240},
    {"RightBright",
     false,
     "Geometry/Street/StreetCurveRightNewPlane.obj",
     {"Geometry/Street/StreetCurveRightNewPlaneBorder.obj"},
     {"Geometry/Street/StreetCurveRightNewLine_borderLeft.obj",
      "Geometry/Street/StreetCurveRightNewLine_borderRight.obj"},
     -200,
     240},
};

class CurveModelsTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveModelsTest, RoadAndBordersLieOverTheFloor) {
  const CurveCase& c = GetParam();
  const CurveFloor floor(c.left);
  std::vector<const char*> models = c.borders;
  models.insert(models.end(), c.walls.begin(), c.walls.end());
  models.push_back(c.road);
  for (const char* path : models) {
    const std::vector<Corner> corners = loadCorners(path);
    ASSERT_FALSE(corners.empty()) << path;
    int uncovered = 0;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
      const glm::vec3 a = corners[i].position, b = corners[i + 1].position, d = corners[i + 2].position;
      // The corners, and points inside the triangle, so that no part of a face hangs over a gap.
      for (const glm::vec3& p : {a, b, d, (a + b + d) / 3.0f, 0.5f * (a + b), 0.5f * (b + d), 0.5f * (a + d)})
        if (!floor.covers(p.x, p.z) && uncovered++ < 3)
          ADD_FAILURE() << path << ": no floor under (" << p.x << ", " << p.z << ")";
    }
    EXPECT_EQ(uncovered, 0) << path;
  }
}

// Road top edges: the boundary of the top surface (edges of exactly one top triangle).
std::vector<std::pair<glm::vec3, glm::vec3>> topBoundary(const std::vector<Corner>& road, float topY) {
  std::vector<std::pair<glm::vec3, glm::vec3>> edges;
  auto key = [](glm::vec3 p, glm::vec3 q) {
    if (std::make_tuple(q.x, q.z) < std::make_tuple(p.x, p.z)) std::swap(p, q);
    return std::make_tuple(std::lround(p.x * 100), std::lround(p.z * 100), std::lround(q.x * 100),
                           std::lround(q.z * 100));
  };
  std::vector<std::tuple<long, long, long, long>> keys;
  std::vector<std::pair<glm::vec3, glm::vec3>> all;
  for (size_t i = 0; i + 2 < road.size(); i += 3) {
    if (std::fabs(road[i].position.y - topY) > 1e-3f || road[i].normal.y < 0.99f) continue;
    for (int k = 0; k < 3; ++k) {
      const glm::vec3 p = road[i + k].position, q = road[i + (k + 1) % 3].position;
      keys.push_back(key(p, q));
      all.emplace_back(p, q);
    }
  }
  for (size_t i = 0; i < all.size(); ++i)
    if (std::count(keys.begin(), keys.end(), keys[i]) == 1) edges.push_back(all[i]);
  return edges;
}

TEST_P(CurveModelsTest, BordersWallInBothEdgesOfTheRoad) {
  const CurveCase& c = GetParam();
  const std::vector<Corner> road = loadCorners(c.road);
  ASSERT_FALSE(road.empty());
  glm::vec3 low, high;
  boundsOf(road, low, high);
  const auto edges = topBoundary(road, high.y);
  ASSERT_FALSE(edges.empty());
  for (const std::vector<const char*>& set : {c.walls, c.borders}) {
    std::vector<Corner> walls;
    for (const char* path : set) {
      const std::vector<Corner> w = loadCorners(path);
      walls.insert(walls.end(), w.begin(), w.end());
      glm::vec3 wallLow, wallHigh;
      boundsOf(w, wallLow, wallHigh);
      EXPECT_GE(wallHigh.y, high.y + 12.0f) << path << " is low enough to jump";
      EXPECT_LE(wallLow.y, high.y - 1.0f) << path << " leaves a gap under it";
    }
    // Every point of the road's side edges (not its entry and exit) has a wall standing on it.
    int open = 0;
    for (const auto& edge : edges)
      for (const glm::vec3& p : {edge.first, edge.second, 0.5f * (edge.first + edge.second)}) {
        const bool joinsStraight = std::fabs(p.z - 240.0f) < 1e-2f || std::fabs(p.x - c.exitX) < 1e-2f;
        if (joinsStraight) continue;
        bool walled = false;
        for (size_t i = 0; i + 2 < walls.size() && !walled; i += 3) {
          // The wall's foot is a triangle strip on the floor line: test against each triangle.
          const glm::vec2 a(walls[i].position.x, walls[i].position.z);
          const glm::vec2 b(walls[i + 1].position.x, walls[i + 1].position.z);
          const glm::vec2 d(walls[i + 2].position.x, walls[i + 2].position.z);
          const glm::vec2 q(p.x, p.z);
          auto distanceToSegment = [](glm::vec2 s, glm::vec2 t, glm::vec2 x) {
            const glm::vec2 st = t - s;
            const float u =
                glm::dot(st, st) > 0 ? std::clamp(glm::dot(x - s, st) / glm::dot(st, st), 0.0f, 1.0f) : 0.0f;
            return glm::length(s + u * st - x);
          };
          walled = std::min({distanceToSegment(a, b, q), distanceToSegment(b, d, q),
                             distanceToSegment(a, d, q)}) < 1e-2f;
        }
        if (!walled && open++ < 3) ADD_FAILURE() << c.name << ": no border at (" << p.x << ", " << p.z << ")";
      }
    EXPECT_EQ(open, 0) << c.name;
  }
}

TEST_P(CurveModelsTest, MeetsTheStraightsAtEntryAndExit) {
  const CurveCase& c = GetParam();
  const std::vector<Corner> road = loadCorners(c.road);
  ASSERT_FALSE(road.empty());
  glm::vec3 low, high;
  boundsOf(road, low, high);
  // Top corners on the entry line z = 240 and on the exit line x = exitX.
  float entryLow = 1e9f, entryHigh = -1e9f, exitLow = 1e9f, exitHigh = -1e9f;
  for (const Corner& corner : road) {
    const glm::vec3 p = corner.position;
    if (std::fabs(p.y - high.y) > 1e-3f) continue;
    EXPECT_LE(p.z, 240.0f + 1e-3f);
    EXPECT_LE(p.x * c.exitX / 240.0f, 240.0f + 1e-3f);
    if (std::fabs(p.z - 240.0f) < 1e-3f) {
      entryLow = std::min(entryLow, p.x);
      entryHigh = std::max(entryHigh, p.x);
    }
    if (std::fabs(p.x - c.exitX) < 1e-3f) {
      exitLow = std::min(exitLow, p.z);
      exitHigh = std::max(exitHigh, p.z);
    }
  }
  // The straights' road is 80 wide, so each edge is an 80-wide join.
  EXPECT_NEAR(entryLow, c.entryX - 40.0f, 1e-2f) << c.name;
  EXPECT_NEAR(entryHigh, c.entryX + 40.0f, 1e-2f) << c.name;
  EXPECT_NEAR(exitLow, -240.0f, 1e-2f) << c.name;
  EXPECT_NEAR(exitHigh, -160.0f, 1e-2f) << c.name;
  // The borders' road-side faces meet the straights' walls there, 38 from the centre line.
  for (const char* path : c.walls) {
    const std::vector<Corner> wall = loadCorners(path);
    float entryInside = 1e9f, exitInside = 1e9f;
    for (const Corner& corner : wall) {
      const glm::vec3 p = corner.position;
      if (std::fabs(p.z - 240.0f) < 1e-3f) entryInside = std::min(entryInside, std::fabs(p.x - c.entryX));
      if (std::fabs(p.x - c.exitX) < 1e-3f) exitInside = std::min(exitInside, std::fabs(p.z + 200.0f));
    }
    EXPECT_NEAR(entryInside, 38.0f, 1e-2f) << path;
    EXPECT_NEAR(exitInside, 38.0f, 1e-2f) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(BothCurvesInEveryWorld, CurveModelsTest, ::testing::ValuesIn(kCurves),
                         [](const ::testing::TestParamInfo<CurveCase>& info) { return info.param.name; });

// ---- Sky -----------------------------------------------------------------------------------

TEST(ContentSkyTest, FacesInwardWithItsTopShownUpwards) {
  const std::vector<Corner> sky = loadCorners("Geometry/skybox3.obj");
  ASSERT_FALSE(sky.empty());
  for (const Corner& c : sky) {
    ASSERT_LT(glm::dot(c.normal, c.position), 0.0f);
    ASSERT_GT(glm::length(c.position), 100.0f);  // clear of the near plane all round
  }
  // The race draws the sky with the camera's half turns about z and y, a half turn about x in
  // all: model -y shows upwards. The image's top rows (v near 1) must be there.
  const glm::mat3 drawn(glm::rotate(glm::mat4(1.0f), glm::radians(180.0f), glm::vec3(1, 0, 0)));
  for (const Corner& c : sky) {
    const float up = (drawn * glm::normalize(c.position)).y;
    if (c.uv.y > 0.9f) {
      EXPECT_GT(up, 0.9f);
    } else if (c.uv.y < 0.1f) {
      EXPECT_LT(up, -0.9f);
    }
  }
}

// ---- Title menu ----------------------------------------------------------------------------

// The menu camera at 16:9: its fov argument taken as radians (so the picture is turned by 180
// degrees), looking down -z.
glm::vec3 menuScreen(glm::vec3 world) {
  const glm::mat4 camera =
      glm::perspective(menu::kFieldOfViewArgument, 16.0f / 9.0f, menu::kNearPlane, menu::kFarPlane) *
      glm::inverse(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, menu::kCameraDistance)));
  const glm::vec4 clip = camera * glm::vec4(world, 1.0f);
  return glm::vec3(clip) / clip.w;
}

struct MenuModel {
  const char* path;
  glm::vec3 translation;
};
const MenuModel kTitle{"Geometry/Menue/Vortrack.obj", menu::kTitlePosition};
const MenuModel kPress{"Geometry/Menue/PressText.obj", menu::kPressTextPosition};
const MenuModel kCredits{"Geometry/Menue/CopyRight.obj", menu::kCreditsPosition};

struct ScreenBox {
  glm::vec2 low{1e9f}, high{-1e9f};
  float leftTop = -1e9f, rightTop = -1e9f;  // highest ink at the first and last tenth of the line
};

ScreenBox onMenuScreen(const MenuModel& model) {
  const std::vector<Corner> corners = loadCorners(model.path);
  ScreenBox box;
  std::vector<glm::vec2> points;
  for (const Corner& c : corners) {
    const glm::vec3 s = menuScreen(c.position + model.translation);
    EXPECT_GT(s.z, -1.0f);
    EXPECT_LT(s.z, 1.0f);
    points.emplace_back(s);
    box.low = glm::min(box.low, glm::vec2(s));
    box.high = glm::max(box.high, glm::vec2(s));
  }
  const float tenth = 0.1f * (box.high.x - box.low.x);
  for (const glm::vec2& p : points) {
    if (p.x < box.low.x + tenth) box.leftTop = std::max(box.leftTop, p.y);
    if (p.x > box.high.x - tenth) box.rightTop = std::max(box.rightTop, p.y);
  }
  return box;
}

TEST(ContentMenuTest, TextReadsUprightInsideTheScreenTitleOverPromptOverCredits) {
  const ScreenBox title = onMenuScreen(kTitle), press = onMenuScreen(kPress),
                  credits = onMenuScreen(kCredits);
  for (const ScreenBox& box : {title, press, credits}) {
    EXPECT_GT(box.low.x, -0.95f);
    EXPECT_LT(box.high.x, 0.95f);
    EXPECT_GT(box.low.y, -0.98f);
    EXPECT_LT(box.high.y, 0.98f);
  }
  EXPECT_GT(press.low.y, credits.high.y);
  EXPECT_GT(title.low.y, press.high.y);
  EXPECT_GT(title.low.y, 0.0f);  // the title in the upper half
  const auto height = [](const ScreenBox& box) { return box.high.y - box.low.y; };
  EXPECT_GT(height(title), 2.0f * height(press));
  EXPECT_GT(height(press), height(credits));
  // "Press Space" and the credits start with a capital (or the round copyright sign) and end in
  // a lower-case letter: read upright, their ink reaches higher at the left end than at the right.
  // Turned or mirrored text fails this.
  for (const ScreenBox& box : {press, credits}) EXPECT_GT(box.leftTop - box.rightTop, 0.1f * height(box));
}

TEST(ContentMenuTest, FrontFacesLookAtTheCamera) {
  // Counter-clockwise on screen for the faces whose normals point at the camera (+z).
  for (const MenuModel& model :
       {kTitle, kPress, kCredits, MenuModel{"Geometry/Menue/Welcome.obj", {0, 0, 0}}}) {
    const std::vector<Corner> corners = loadCorners(model.path);
    int fronts = 0;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
      if (corners[i].normal.z < 0.99f) continue;
      ++fronts;
      const glm::vec2 a(menuScreen(corners[i].position + model.translation));
      const glm::vec2 b(menuScreen(corners[i + 1].position + model.translation));
      const glm::vec2 c(menuScreen(corners[i + 2].position + model.translation));
      const glm::vec2 ab = b - a, ac = c - a;
      ASSERT_GT(ab.x * ac.y - ab.y * ac.x, 0.0f) << model.path << " triangle " << i / 3;
    }
    EXPECT_GT(fronts, 0) << model.path;
  }
}

TEST(ContentMenuTest, WelcomePanelFillsTheScreenWithItsImageUpright) {
  const std::vector<Corner> panel = loadCorners("Geometry/Menue/Welcome.obj");
  ASSERT_FALSE(panel.empty());
  glm::vec2 low(1e9f), high(-1e9f);
  for (const Corner& c : panel) {
    const glm::vec3 s = menuScreen(c.position);
    low = glm::min(low, glm::vec2(s));
    high = glm::max(high, glm::vec2(s));
  }
  EXPECT_LE(low.x, -1.0f);
  EXPECT_GE(high.x, 1.0f);
  EXPECT_LE(low.y, -1.0f);
  EXPECT_GE(high.y, 1.0f);
  // Image column u from the screen's left (0) to its right (1), row v from the bottom (0) to the
  // top (1): the standard mapping of an upright image, as seen through the turned camera.
  for (const Corner& c : panel) {
    const glm::vec2 s(menuScreen(c.position));
    EXPECT_NEAR(c.uv.x, (s.x - low.x) / (high.x - low.x), 1e-3f);
    EXPECT_NEAR(c.uv.y, (s.y - low.y) / (high.y - low.y), 1e-3f);
  }
}

}  // namespace
