// Loading model files: the convex-hull sample by vertex count, the bounding radius, collision
// triangles from consecutive vertex triples, the stored texture coordinates, the cache, and the
// end of the program when a model cannot be read.
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "RenderFixtures.h"
#include "render/Mesh.h"
#include "support/GLContext.h"

using renderfixtures::TempDir;

namespace {

class MeshGLTest : public GLTest {
 protected:
  TempDir dir_;
};

// Which vertex indices a hull holds, read back from the x coordinate (i + 1) of each point.
std::vector<int> hullVertexIndices(const btConvexHullShape& hull) {
  std::vector<int> indices;
  for (int k = 0; k < hull.getNumPoints(); ++k)
    indices.push_back(static_cast<int>(std::lround(hull.getUnscaledPoints()[k].x())) - 1);
  return indices;
}

struct HullCase {
  int vertices;
  int step;
  int first;  // index of the first vertex taken; every step-th one follows
};

void PrintTo(const HullCase& c, std::ostream* os) {
  *os << c.vertices << " vertices, step " << c.step << " from " << c.first;
}

class HullSampling : public MeshGLTest, public ::testing::WithParamInterface<HullCase> {};

TEST_P(HullSampling, TakesEveryStepthVertexFromTheFirst) {
  const HullCase c = GetParam();
  EXPECT_EQ(hullSamplingStep(c.vertices), c.step);

  const std::string path = dir_.write("numbered.obj", renderfixtures::numberedVerticesObj(c.vertices));
  Mesh mesh(path);
  ASSERT_EQ(mesh.subMeshes.size(), 1u);
  std::vector<int> expected;
  for (int i = c.first; i < c.vertices; i += c.step) expected.push_back(i);
  EXPECT_EQ(hullVertexIndices(*mesh.subMeshes[0]->convexHullShape), expected);
}

INSTANTIATE_TEST_SUITE_P(Mesh, HullSampling,
                         ::testing::Values(HullCase{200, 1, 0}, HullCase{201, 2, 0}, HullCase{300, 2, 0},
                                           HullCase{301, 8, 6}, HullCase{500, 8, 6}, HullCase{501, 10, 8},
                                           HullCase{5000, 10, 8}, HullCase{5001, 20, 18}),
                         [](const auto& info) { return std::to_string(info.param.vertices); });

TEST_F(MeshGLTest, RadiusIsTheFarthestVertexAndTrianglesComeFromTriples) {
  // 3 triangles and one vertex left over; the farthest vertex is the leftover one.
  const std::string path = dir_.write("ten.obj", renderfixtures::numberedVerticesObj(10));
  Mesh mesh(path);
  const SubMesh& sub = *mesh.subMeshes[0];
  EXPECT_NEAR(sub.boundingRadius, std::sqrt(10.0f * 10.0f + 0.25f + 1.0f), 1e-4f);
  EXPECT_EQ(sub.triangleData->getNumTriangles(), 3);
  ASSERT_NE(sub.triangleMeshShape, nullptr);

  // Vertex i lies at x = i + 1: the shape spans vertices 0 to 8 and leaves the tenth out.
  btVector3 low, high;
  sub.triangleMeshShape->getAabb(btTransform::getIdentity(), low, high);
  EXPECT_NEAR(low.x(), 1.0f, 1e-3f);
  EXPECT_NEAR(high.x(), 9.0f, 1e-3f);
}

// Bullet crashed building its tree over no triangles; such a sub-mesh has no triangle shape.
TEST_F(MeshGLTest, ModelTooSmallForATriangleLoadsWithoutTriangleShape) {
  const std::string path = dir_.write("line.obj", "v 1 2 3\nv 2 3 4\nl 1 2\n");
  Mesh mesh(path);
  ASSERT_EQ(mesh.subMeshes.size(), 1u);
  const SubMesh& sub = *mesh.subMeshes[0];
  EXPECT_EQ(sub.triangleData->getNumTriangles(), 0);
  EXPECT_EQ(sub.triangleMeshShape, nullptr);
  EXPECT_EQ(sub.convexHullShape->getNumPoints(), 2);
  EXPECT_NEAR(sub.boundingRadius, std::sqrt(29.0f), 1e-4f);
  EXPECT_NE(sub.positionBuffer, 0u);
}

TEST_F(MeshGLTest, TextureCoordinatesAreStoredWithVNegated) {
  const std::string path = dir_.write("uv.obj",
                                      "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.75\nvt 1 0\nvt 0 1\nvn 0 0 1\n"
                                      "f 1/1/1 2/2/1 3/3/1\n");
  Mesh mesh(path);
  const SubMesh& sub = *mesh.subMeshes[0];
  ASSERT_NE(sub.texCoordBuffer, 0u);
  ASSERT_NE(sub.normalBuffer, 0u);
  EXPECT_EQ(sub.indexCount, 3);

  float stored[6] = {};
  glBindBuffer(GL_ARRAY_BUFFER, sub.texCoordBuffer);
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(stored), stored);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  EXPECT_FLOAT_EQ(stored[0], 0.25f);
  EXPECT_FLOAT_EQ(stored[1], -0.75f);
  EXPECT_FLOAT_EQ(stored[2], 1.0f);
  EXPECT_FLOAT_EQ(stored[3], -0.0f);
  EXPECT_FLOAT_EQ(stored[5], -1.0f);
}

TEST_F(MeshGLTest, ModelWithoutNormalsOrCoordinatesLeavesThoseBuffersOut) {
  const std::string path = dir_.write("bare.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  Mesh mesh(path);
  const SubMesh& sub = *mesh.subMeshes[0];
  EXPECT_NE(sub.positionBuffer, 0u);
  EXPECT_EQ(sub.texCoordBuffer, 0u);
  EXPECT_EQ(sub.normalBuffer, 0u);

  GLint enabled[3] = {};
  glBindVertexArray(sub.vertexArray);
  for (GLuint location = 0; location < 3; ++location)
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled[location]);
  glBindVertexArray(0);
  EXPECT_EQ(enabled[0], GL_TRUE);
  EXPECT_EQ(enabled[1], GL_FALSE);
  EXPECT_EQ(enabled[2], GL_FALSE);
}

TEST_F(MeshGLTest, EveryObjectOfTheFileBecomesASubMeshInFileOrder) {
  const std::string path =
      dir_.write("parts.obj", renderfixtures::quadsObj({{0, 0, 1, 1, 0}, {0, 0, 3, 3, 0}, {0, 0, 2, 2, 0}}));
  Mesh mesh(path);
  ASSERT_EQ(mesh.subMeshes.size(), 3u);
  EXPECT_NEAR(mesh.subMeshes[0]->boundingRadius, std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(mesh.subMeshes[1]->boundingRadius, std::sqrt(18.0f), 1e-5f);
  EXPECT_NEAR(mesh.subMeshes[2]->boundingRadius, std::sqrt(8.0f), 1e-5f);
  for (const SubMesh* sub : mesh.subMeshes) EXPECT_EQ(sub->indexCount, 6);
}

TEST_F(MeshGLTest, CacheHandsOutOneMeshPerPath) {
  const std::string path = dir_.write("cached.obj", renderfixtures::numberedVerticesObj(6));
  Mesh* first = getMesh(path);
  // The file is gone, so a second read could not succeed: the cache must answer.
  std::remove(path.c_str());
  EXPECT_EQ(getMesh(path), first);
  EXPECT_EQ(meshCache.at(path), first);
}

// A model that cannot be read is a broken installation: say which file and stop, rather than
// hand out a mesh that later code indexes.
// A model parsed ahead on the worker builds the mesh that parsing it on the spot builds.
TEST_F(MeshGLTest, ModelParsedAheadBuildsTheSameMeshAsOneParsedOnTheSpot) {
  const std::string path = dir_.write("numbered.obj", renderfixtures::numberedVerticesObj(301));
  prefetchModels({path});
  Mesh ahead(path);
  stopModelPrefetch();
  Mesh onTheSpot(path);
  ASSERT_EQ(ahead.subMeshes.size(), 1u);
  ASSERT_EQ(onTheSpot.subMeshes.size(), 1u);
  const SubMesh& a = *ahead.subMeshes[0];
  const SubMesh& b = *onTheSpot.subMeshes[0];
  EXPECT_EQ(a.indexCount, b.indexCount);
  EXPECT_EQ(a.boundingRadius, b.boundingRadius);
  EXPECT_EQ(hullVertexIndices(*a.convexHullShape), hullVertexIndices(*b.convexHullShape));
  ASSERT_NE(a.triangleMeshShape, nullptr);
  EXPECT_EQ(a.triangleData->getNumTriangles(), b.triangleData->getNumTriangles());
  EXPECT_TRUE(a.positionBuffer) << "the arrays went to GL";
}

TEST(MeshLoading, MissingModelEndsTheProgramNamingTheFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        std::freopen("/dev/null", "r", stdin);
        Mesh mesh("Geometry/no-such-model.obj");
      },
      ::testing::ExitedWithCode(1),
      "Unable to laod mesh: .*no-such-model\\.obj.*\n.*Geometry/no-such-model\\.obj");
}

}  // namespace
