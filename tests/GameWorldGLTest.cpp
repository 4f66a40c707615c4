// The three worlds on a real dynamics world with the game's own content: the registry, what each
// builder attaches (order, tags, shapes, drawables), the curve floors, and the failures a street
// model can cause.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsTestWorld.h"
#include "RenderFixtures.h"
#include "base/Sound.h"
#include "base/TypeTag.h"
#include "measures/TrackMeasures.h"
#include "physics/PhysicsObject.h"
#include "render/Camera.h"
#include "render/Mesh.h"
#include "render/MeshSceneObject.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "scene/SceneNode.h"
#include "world/BrightWorld.h"
#include "world/DefaultWorld.h"
#include "world/GameWorld.h"
#include "world/HellWorld.h"
#include "world/StreetPieces.h"

namespace {

using tavo::Scene::ColoredMeshSceneObject;
using tavo::Scene::TexturedMeshSceneObject;

class GameWorldGLTest : public physicstest::PhysicsWorldGLTest {
 protected:
  void SetUp() override {
    PhysicsWorldGLTest::SetUp();
    if (HasFatalFailure()) return;
    createWorlds();
  }
  void TearDown() override {
    pieces.clear();
    PhysicsWorldGLTest::TearDown();
  }
  // A fresh piece node filled by `world` with the kind 0 straight, 1 left, 2 right.
  SceneNode* build(const std::string& world, int kind) {
    pieces.push_back(std::make_unique<SceneNode>(glm::mat4(1.0f)));
    SceneNode* node = pieces.back().get();
    GameWorld* w = worldRegistry.at(world);
    if (kind == 0) w->buildStraight(node);
    if (kind == 1) w->buildCurveLeft(node);
    if (kind == 2) w->buildCurveRight(node);
    return node;
  }
  // Casts a ray straight down at (x, z) from high above; the tag of what it hits first, or -1.
  int tagBelow(float x, float z, float* hitY = nullptr) {
    const btVector3 from(x, 50, z), to(x, -50, z);
    // Bodies moved after they entered the world (the walls) get their bounds on the next step.
    world->dynamicsWorld->updateAabbs();
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    world->dynamicsWorld->rayTest(from, to, ray);
    if (!ray.hasHit()) return -1;
    if (hitY != nullptr) *hitY = ray.m_hitPointWorld.y();
    return static_cast<tavo::Scene::SceneObject*>(ray.m_collisionObject->getUserPointer())->getTypeTag();
  }
  std::vector<std::unique_ptr<SceneNode>> pieces;
};

TEST_F(GameWorldGLTest, RegistryHoldsThreeDistinctWorldsMadeOnce) {
  struct Expected {
    const char* name;
    int id;
    int music;
    const char* sky;
  };
  const Expected expected[] = {{"DefaultWorld", 1, DefaultWorldMusic, "Textures/skybox_big_moon.png"},
                               {"BrightWorld", 2, BrightWorldMusic, "Textures/skyboxes/skybox_bluesky.png"},
                               {"HellWorld", 3, HellWorldMusic, "Textures/skyboxes/skybox_hell.png"}};
  ASSERT_EQ(worldRegistry.size(), 3u);
  const std::map<std::string, GameWorld*> before = worldRegistry;
  createWorlds();
  EXPECT_EQ(worldRegistry, before) << "a second call must keep the worlds it made";
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    GameWorld* w = worldRegistry.at(e.name);
    EXPECT_EQ(w->getWorldId(), e.id);
    EXPECT_EQ(w->getMusicStream(), e.music);
    TexturedMeshSceneObject* sky = w->getSkyBox();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->mesh, getMesh("Geometry/skybox3.obj"));
    EXPECT_EQ(sky->texture, getTexture(e.sky));
    EXPECT_EQ(sky->shader, getShader("Shader/vbo_vao.vert", "Shader/worldBackgroundShader.frag"));
  }
  EXPECT_NE(dynamic_cast<BrightWorld*>(worldRegistry.at("BrightWorld")), nullptr);
  EXPECT_NE(dynamic_cast<HellWorld*>(worldRegistry.at("HellWorld")), nullptr);
}

TEST_F(GameWorldGLTest, DestroyedWorldsAreBuiltAnewByTheNextSetUp) {
  currentWorld = worldRegistry.at("HellWorld");
  destroyWorlds();
  EXPECT_TRUE(worldRegistry.empty());
  EXPECT_EQ(currentWorld, nullptr) << "no world may be left pointing at a deleted one";
  createWorlds();
  ASSERT_EQ(worldRegistry.size(), 3u);
  for (const auto& entry : worldRegistry) {
    SCOPED_TRACE(entry.first);
    ASSERT_NE(entry.second->getSkyBox(), nullptr);
    EXPECT_NE(entry.second->getSkyBox()->texture->id, 0u);
    EXPECT_EQ(build(entry.first, 0)->physicsObjects.size(), 3u) << "road and two walls";
  }
}

// A sky set from outside only replaces the one drawn: the world's own sky, which a camera may
// still hold, stays alive (and is the one drawn again once set back); the one set stays its
// maker's to delete.
TEST_F(GameWorldGLTest, SetSkyBoxStoresOnlyAndTheWorldsOwnSkyStaysAlive) {
  GameWorld* world = worldRegistry.at("DefaultWorld");
  TexturedMeshSceneObject* own = world->getSkyBox();
  Camera camera(glm::mat4(1.0f));
  camera.skyBox = own;
  auto other = std::make_unique<TexturedMeshSceneObject>(
      "Geometry/skybox3.obj", glm::mat4(1.0f), "Shader/vbo_vao.vert", "Shader/worldBackgroundShader.frag",
      "Textures/skyboxes/skybox_hell.png");
  world->setSkyBox(other.get());
  EXPECT_EQ(world->getSkyBox(), other.get());
  // Still a whole object: its texture and mesh are the ones it was made with.
  EXPECT_EQ(static_cast<TexturedMeshSceneObject*>(camera.skyBox)->texture,
            getTexture("Textures/skybox_big_moon.png"));
  EXPECT_EQ(static_cast<TexturedMeshSceneObject*>(camera.skyBox)->mesh, getMesh("Geometry/skybox3.obj"));
  world->setSkyBox(own);
  EXPECT_EQ(world->getSkyBox(), own);
  other.reset();
}

// What every builder attaches, in order. Shape kinds: 'b' box, 'c' compound floor, 'h' the
// drawable's convex hull, 't' the triangles of the named model.
struct Body {
  int tag;
  char shape;
  const char* drawn;      // model of the drawable, or nullptr
  const char* triangles;  // model whose triangles the body collides with ('t')
  glm::vec3 at;           // position of the body
};

struct PieceCase {
  std::string name;
  const char* world;
  int kind;
  std::vector<Body> bodies;
};

const glm::vec3 kOrigin(0.0f);
const glm::vec3 kLeftWall(-40, 3, 0), kRightWall(40, 3, 0);

std::vector<PieceCase> pieceCases() {
  using TypeTag::SideWall;
  using TypeTag::Street;
  std::vector<PieceCase> cases;
  for (const char* world : {"DefaultWorld", "HellWorld"}) {
    const std::string w = world;
    cases.push_back({w + "Straight",
                     world,
                     0,
                     {{Street, 'b', "Geometry/Street/StreetStraightNew.obj", nullptr, kOrigin},
                      {SideWall, 'h', "Geometry/Street/StreetStraight_Wall.obj", nullptr, kLeftWall},
                      {SideWall, 'h', "Geometry/Street/StreetStraight_Wall.obj", nullptr, kRightWall}}});
    cases.push_back({w + "Left",
                     world,
                     1,
                     {{Street, 'c', "Geometry/Street/StreetCurveLeftNewLine.obj", nullptr, kOrigin},
                      {Street, 't', "Geometry/Street/StreetCurveLeftNewLine_borderLeft.obj",
                       "Geometry/Street/StreetCurveLeftNewLine_borderLeft.obj", kOrigin},
                      {Street, 't', "Geometry/Street/StreetCurveLeftNewLine_borderRight22.obj",
                       "Geometry/Street/StreetCurveLeftNewLine_borderRight22.obj", kOrigin}}});
    cases.push_back({w + "Right",
                     world,
                     2,
                     {{Street, 'c', "Geometry/Street/StreetCurveRightNewLine.obj", nullptr, kOrigin},
                      {Street, 't', "Geometry/Street/StreetCurveRightNewLine_borderLeft22.obj",
                       "Geometry/Street/StreetCurveRightNewLine_borderLeft22.obj", kOrigin},
                      {Street, 't', "Geometry/Street/StreetCurveRightNewLine_borderRight22.obj",
                       "Geometry/Street/StreetCurveRightNewLine_borderRight22.obj", kOrigin}}});
  }
  cases.push_back({"BrightWorldStraight",
                   "BrightWorld",
                   0,
                   {{Street, 'b', "Geometry/Street/StreetStraightNewPlane.obj", nullptr, kOrigin},
                    {SideWall, 'h', "Geometry/Street/StreetStraight_WallPlane.obj", nullptr, kLeftWall},
                    {SideWall, 'h', "Geometry/Street/StreetStraight_WallPlane.obj", nullptr, kRightWall}}});
  cases.push_back({"BrightWorldLeft",
                   "BrightWorld",
                   1,
                   {{Street, 't', nullptr, "Geometry/Street/StreetCurveLeftNewLine_borderLeft.obj", kOrigin},
                    {Street, 't', "Geometry/Street/StreetCurveLeftNewPlaneBorder.obj",
                     "Geometry/Street/StreetCurveLeftNewLine_borderRight22.obj", kOrigin},
                    {Street, 'c', "Geometry/Street/StreetCurveLeftNewPlane.obj", nullptr, kOrigin}}});
  cases.push_back({"BrightWorldRight",
                   "BrightWorld",
                   2,
                   {{Street, 't', nullptr, "Geometry/Street/StreetCurveRightNewLine_borderLeft.obj", kOrigin},
                    {Street, 't', "Geometry/Street/StreetCurveRightNewPlaneBorder.obj",
                     "Geometry/Street/StreetCurveRightNewLine_borderRight.obj", kOrigin},
                    {Street, 'c', "Geometry/Street/StreetCurveRightNewPlane.obj", nullptr, kOrigin}}});
  return cases;
}

class PieceBuilderGLTest : public GameWorldGLTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(PieceBuilderGLTest, AttachesItsStreetInOrder) {
  const PieceCase& c = GetParam();
  SceneNode* node = build(c.world, c.kind);
  EXPECT_TRUE(node->objects.empty());
  EXPECT_TRUE(node->childNodes.empty());
  EXPECT_EQ(node->modelMatrix, glm::mat4(1.0f)) << "a builder never moves the node";
  ASSERT_EQ(node->physicsObjects.size(), c.bodies.size());
  const bool bright = std::string(c.world) == "BrightWorld";
  for (size_t i = 0; i < c.bodies.size(); ++i) {
    SCOPED_TRACE("body " + std::to_string(i));
    const Body& e = c.bodies[i];
    auto* body = dynamic_cast<ManagedPhysicsObject*>(node->physicsObjects[i]);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getKind(), Static);
    EXPECT_EQ(body->getTypeTag(), e.tag);
    const glm::vec3 p = body->getPosition();
    EXPECT_NEAR(glm::distance(p, e.at), 0.0f, 1e-4f);
    // Every body was really added to the world.
    EXPECT_NE(body->getCollisionObject()->getBroadphaseHandle(), nullptr);
    if (e.drawn == nullptr) {
      EXPECT_EQ(body->drawable, nullptr);
    } else {
      ASSERT_NE(body->drawable, nullptr);
      EXPECT_EQ(body->drawable->mesh, getMesh(e.drawn));
      if (bright) {
        auto* coloured = dynamic_cast<ColoredMeshSceneObject*>(body->drawable);
        ASSERT_NE(coloured, nullptr);
        EXPECT_EQ(coloured->color, glm::vec4(1, 1, 1, 0.5f));
        EXPECT_EQ(coloured->shader, getShader("Shader/vbo_vao.vert", "Shader/colorShader.frag"));
      } else {
        auto* textured = dynamic_cast<TexturedMeshSceneObject*>(body->drawable);
        ASSERT_NE(textured, nullptr);
        EXPECT_EQ(textured->shader, getShader("Shader/vbo_vao.vert", "Shader/vbo_vao.frag"));
      }
      // Road and borders are drawn 0.5 below their bodies, walls where their bodies are.
      const float drop = e.tag == TypeTag::SideWall ? 0.0f : 0.5f;
      EXPECT_NEAR(body->drawable->getPosition().y, p.y - drop, 1e-5f);
    }
    switch (e.shape) {
      case 'b': {
        auto* box = dynamic_cast<btBoxShape*>(body->shape);
        ASSERT_NE(box, nullptr);
        const btVector3 half = box->getHalfExtentsWithMargin();
        EXPECT_NEAR(half.x(), 40, 1e-4);
        EXPECT_NEAR(half.y(), 1, 1e-4);
        EXPECT_NEAR(half.z(), 240, 1e-4);
        EXPECT_FALSE(body->shapeBorrowed);
        break;
      }
      case 'c':
        ASSERT_NE(dynamic_cast<btCompoundShape*>(body->shape), nullptr);
        EXPECT_EQ(static_cast<btCompoundShape*>(body->shape)->getNumChildShapes(), 6);
        EXPECT_FALSE(body->shapeBorrowed);
        break;
      case 'h':
        EXPECT_EQ(body->shape, body->drawable->getConvexHullShape());
        EXPECT_TRUE(body->shapeBorrowed);
        break;
      case 't':
        EXPECT_EQ(body->shape, getMesh(e.triangles)->subMeshes[0]->triangleMeshShape);
        EXPECT_NE(body->shape, nullptr);
        EXPECT_TRUE(body->shapeBorrowed);
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Worlds, PieceBuilderGLTest, ::testing::ValuesIn(pieceCases()),
                         [](const ::testing::TestParamInfo<PieceCase>& info) { return info.param.name; });

TEST_F(GameWorldGLTest, HellPiecesAreTheDefaultPiecesRetextured) {
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    SceneNode* plain = build("DefaultWorld", kind);
    SceneNode* hell = build("HellWorld", kind);
    ASSERT_EQ(plain->physicsObjects.size(), hell->physicsObjects.size());
    for (size_t i = 0; i < plain->physicsObjects.size(); ++i) {
      auto* a = static_cast<TexturedMeshSceneObject*>(plain->physicsObjects[i]->drawable);
      auto* b = static_cast<TexturedMeshSceneObject*>(hell->physicsObjects[i]->drawable);
      EXPECT_EQ(a->mesh, b->mesh);
      EXPECT_EQ(a->modelMatrix, b->modelMatrix);
      const bool road = i == 0;
      EXPECT_EQ(a->texture, getTexture(road ? "Textures/ground_street_with_lines_dark.png"
                                            : "Textures/Street/StreetStraight2.png"));
      EXPECT_EQ(b->texture, getTexture(road ? "Textures/ground_street_with_lines_dark_hell.png"
                                            : "Textures/Street/ground_street_with_lines_dark_hell.png"));
    }
  }
}

// The floors, probed from above on the pieces as built: two lines through every curve (radius
// 410 and 430 about its centre), clear of the borders, lie over the floor's top (y = 1) from the
// entry to the exit, in every world, the left curve's about its own centre.
TEST_F(GameWorldGLTest, CurveFloorsCarryTheRoadFromEntryToExit) {
  for (const char* name : {"DefaultWorld", "BrightWorld", "HellWorld"}) {
    for (const bool left : {true, false}) {
      SCOPED_TRACE(std::string(name) + (left ? " left" : " right"));
      build(name, left ? 1 : 2);
      const float side = left ? -1.0f : 1.0f;
      for (const float radius : {410.0f, 430.0f}) {
        for (int degrees = 1; degrees < 90; degrees += 4) {
          const float a = static_cast<float>(degrees) * 0.017453292f;
          const float x = side * (track::kCurveCentreX - radius * std::cos(a));
          const float z = track::kCurveCentreZ - radius * std::sin(a);
          float y = 0.0f;
          EXPECT_EQ(tagBelow(x, z, &y), TypeTag::Street)
              << "radius " << radius << ", " << degrees << " degrees";
          EXPECT_NEAR(y, 1.0f, 0.05f) << "radius " << radius << ", " << degrees << " degrees";
        }
      }
      pieces.pop_back();
    }
  }
  // Nothing is left in the world once the pieces went.
  EXPECT_EQ(world->dynamicsWorld->getNumCollisionObjects(), 0);
}

TEST_F(GameWorldGLTest, LeftFloorMirrorsTheRightFloor) {
  std::unique_ptr<btCompoundShape> right(street::makeCurveFloorShape(false));
  std::unique_ptr<btCompoundShape> left(street::makeCurveFloorShape(true));
  ASSERT_EQ(right->getNumChildShapes(), 6);
  ASSERT_EQ(left->getNumChildShapes(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const btTransform& r = right->getChildTransform(i);
    const btTransform& l = left->getChildTransform(i);
    EXPECT_NEAR(l.getOrigin().x(), -r.getOrigin().x(), 1e-4);
    EXPECT_NEAR(l.getOrigin().z(), r.getOrigin().z(), 1e-4);
    // The box's x axis turns the other way.
    const btVector3 rx = r.getBasis().getColumn(0), lx = l.getBasis().getColumn(0);
    EXPECT_NEAR(lx.x(), rx.x(), 1e-5);
    EXPECT_NEAR(lx.z(), -rx.z(), 1e-5);
    const btVector3 rh = static_cast<btBoxShape*>(right->getChildShape(i))->getHalfExtentsWithMargin();
    const btVector3 lh = static_cast<btBoxShape*>(left->getChildShape(i))->getHalfExtentsWithMargin();
    EXPECT_GT(lh.x(), 0);
    EXPECT_NEAR(lh.x(), rh.x(), 1e-4);
    EXPECT_NEAR(lh.z(), rh.z(), 1e-4);
  }
  // Box 1 of the right floor, from the track measures, and its mirror.
  EXPECT_NEAR(right->getChildTransform(0).getOrigin().x(), 200, 1e-4);
  EXPECT_NEAR(left->getChildTransform(0).getOrigin().x(), -200, 1e-4);
  EXPECT_NEAR(left->getChildTransform(0).getOrigin().z(), -190, 1e-4);
}

// Streaming curves builds a new floor for every curve; each must go with its six boxes.
TEST_F(GameWorldGLTest, DeletingACurveFloorDeletesItsBoxes) {
  static int deleted = 0;
  struct CountedBox : btBoxShape {
    CountedBox() : btBoxShape(btVector3(1, 1, 1)) {}
    ~CountedBox() override { ++deleted; }
  };
  btCompoundShape* floor = street::makeCurveFloorShape(true);
  btTransform t;
  t.setIdentity();
  floor->addChildShape(t, new CountedBox());
  deleted = 0;
  delete floor;
  EXPECT_EQ(deleted, 1);
}

TEST_F(GameWorldGLTest, StraightWallsKeepTheVehicleOnTheRoad) {
  build("DefaultWorld", 0);
  // Over the road the floor's top; just outside the road the walls stand on the edges.
  float y = 0.0f;
  EXPECT_EQ(tagBelow(0, 100, &y), TypeTag::Street);
  EXPECT_NEAR(y, 1.0f, 1e-3f);
  EXPECT_EQ(tagBelow(40, 0), TypeTag::SideWall);
  EXPECT_EQ(tagBelow(-40, 0), TypeTag::SideWall);
  EXPECT_EQ(tagBelow(60, 0), -1);
}

// A street model that gives no triangles would leave a border without its exact shape: the
// builder names the file and stops instead of colliding with a hull across the road.
TEST(StreetModels, BorderWithoutTrianglesEndsTheProgramNamingTheFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  renderfixtures::TempDir dir;
  const std::string path = dir.write("lines.obj", renderfixtures::numberedVerticesObj(2));
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        std::freopen("/dev/null", "r", stdin);
        if (!testsupport::ensureGLContext()) std::exit(7);
        street::streetTriangleShape(path);
      },
      ::testing::ExitedWithCode(1), "Street model '.*lines\\.obj' has no triangles");
}

TEST(StreetModels, ModelWithoutAnyMeshIsAFailedLoad) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  renderfixtures::TempDir dir;
  const std::string path = dir.write("empty.obj", "o nothing\nv 0 0 0\nv 1 0 0\nv 0 1 0\n");
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        std::freopen("/dev/null", "r", stdin);
        if (!testsupport::ensureGLContext()) std::exit(7);
        Mesh mesh(path);
      },
      ::testing::ExitedWithCode(1), "Could not load model '.*empty\\.obj'");
}

}  // namespace
