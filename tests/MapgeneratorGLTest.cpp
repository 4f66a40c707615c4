// The track generator on a real dynamics world with the game's content: the first pieces, the
// rules that hold whatever the draws (over several random sequences), where pieces and their
// furniture land, and where the furniture's plain drawables are drawn below the race's root.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "PhysicsTestWorld.h"
#include "base/TypeTag.h"
#include "measures/TrackMeasures.h"
#include "physics/GhostTrigger.h"
#include "physics/PhysicsObject.h"
#include "physics/Props.h"
#include "render/Camera.h"
#include "render/MeshSceneObject.h"
#include "render/Texture.h"
#include "scene/SceneNode.h"
#include "world/GameWorld.h"
#include "world/Mapgenerator.h"
#include "world/Portal.h"
#include "world/RaceRoot.h"
#include "world/SimpleRotationFan.h"
#include "world/WindWheel.h"

namespace {

using physicstest::kSubstep;

// Every node of the subtree below `node` (not `node` itself) that is a T.
template <typename T>
void collect(SceneNode* node, std::vector<T*>& found) {
  for (SceneNode* child : node->childNodes) {
    if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
    collect(child, found);
  }
}
template <typename T>
std::vector<T*> findAll(SceneNode* node) {
  std::vector<T*> found;
  collect(node, found);
  return found;
}

bool inWorld(PhysicsObject* object) { return object->getCollisionObject()->getBroadphaseHandle() != nullptr; }

// A ray that sees only bodies that collide (not the trigger volumes and ghost cubes), measured
// with the GJK cast: Bullet's default ray test against boxes strays by a tenth or more thousands
// of units from the origin.
struct SolidRay : btCollisionWorld::ClosestRayResultCallback {
  SolidRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
};

// Records the matrix it is drawn with.
struct DrawProbe : tavo::Scene::SceneObject {
  DrawProbe() : SceneObject(glm::mat4(1.0f)) {}
  void draw(const RenderPass&) override { drawn = modelMatrix; }
  glm::mat4 drawn{0.0f};
};

class MapgeneratorGLTest : public physicstest::PhysicsWorldGLTest {
 protected:
  void SetUp() override {
    PhysicsWorldGLTest::SetUp();
    if (HasFatalFailure()) return;
    createWorlds();
    camera = std::make_unique<Camera>(glm::perspective(55.0f, 16.0f / 9.0f, 0.1f, 500.0f));
    activeCamera = camera.get();
  }
  void TearDown() override {
    pieces.clear();
    root.reset();
    activeCamera = nullptr;
    PhysicsWorldGLTest::TearDown();
  }
  // What the ray straight down at (x, z) hits first: its tag (or -1) and height.
  int tagBelow(float x, float z, float* hitY = nullptr) {
    const btVector3 from(x, 50, z), to(x, -50, z);
    world->dynamicsWorld->updateAabbs();
    SolidRay ray(from, to);
    world->dynamicsWorld->rayTest(from, to, ray);
    if (!ray.hasHit()) return -1;
    if (hitY != nullptr) *hitY = ray.m_hitPointWorld.y();
    return static_cast<tavo::Scene::SceneObject*>(ray.m_collisionObject->getUserPointer())->getTypeTag();
  }
  // The world whose look a piece has: 2 for half-transparent drawables, 3 for the hell road.
  static int lookOf(SceneNode* piece) {
    bool coloured = false, hell = false;
    for (PhysicsObject* body : piece->physicsObjects) {
      if (body->getTypeTag() != TypeTag::Street || body->drawable == nullptr) continue;
      if (dynamic_cast<tavo::Scene::ColoredMeshSceneObject*>(body->drawable)) coloured = true;
      if (auto* t = dynamic_cast<tavo::Scene::TexturedMeshSceneObject*>(body->drawable))
        if (t->texture == getTexture("Textures/ground_street_with_lines_dark_hell.png")) hell = true;
    }
    return coloured ? 2 : (hell ? 3 : 1);
  }
  static std::vector<ManagedPhysicsObject*> backWallsOf(SceneNode* piece) {
    std::vector<ManagedPhysicsObject*> walls;
    for (PhysicsObject* body : piece->physicsObjects)
      if (body->getTypeTag() == TypeTag::BackWall)
        if (auto* managed = dynamic_cast<ManagedPhysicsObject*>(body)) walls.push_back(managed);
    return walls;
  }
  SceneNode* keep(SceneNode* piece) {
    pieces.emplace_back(piece);
    return piece;
  }

  std::unique_ptr<Camera> camera;
  std::deque<std::unique_ptr<SceneNode>> pieces;
  std::unique_ptr<SceneNode> root;
};

TEST_F(MapgeneratorGLTest, FirstThreePiecesAreStraightsAlongZWithAFan) {
  Mapgenerator generator;
  EXPECT_EQ(currentWorld, worldRegistry.at("DefaultWorld"));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("piece " + std::to_string(i + 1));
    SceneNode* piece = keep(generator.GenerateMap(true));
    EXPECT_EQ(generator.piecesUntilPortal, 9 - i);
    const glm::vec3 centre(0, 0, 480 * i);
    EXPECT_EQ(piece->getPosition(), centre);
    EXPECT_EQ(piece->physicsObjects[0]->getPosition(), centre);
    EXPECT_TRUE(findAll<Portal>(piece).empty());
    ASSERT_EQ(findAll<WindWheel>(piece).size(), 1u);
    const std::vector<SimpleRotationFan*> fans = findAll<SimpleRotationFan>(piece);
    ASSERT_EQ(fans.size(), 1u);
    // Obstacle nodes at 50 and 220 along the piece, 1 up (the fan's 15 higher), at most 15 aside.
    SceneNode* fanObstacle = fans[0]->parent;
    const glm::vec3 fanAt = fanObstacle->getPosition();
    EXPECT_EQ(fanAt.y, 16.0f);
    EXPECT_EQ(fanAt.z, 220.0f);
    EXPECT_LE(std::fabs(fanAt.x), 15.0f);
    int obstaclesAt50 = 0;
    for (SceneNode* child : piece->childNodes)
      if (child->getPosition().z == 50.0f && child->getPosition().y == 1.0f &&
          child->physicsObjects.size() == 1)
        ++obstaclesAt50;
    EXPECT_EQ(obstaclesAt50, 1);
  }
  EXPECT_EQ(generator.positionZ, 1440);
  EXPECT_EQ(generator.positionX, 0);
  EXPECT_FALSE(generator.turned);
}

// Everything a piece is made of, one line a part: the class, tag and matrix of each node, object
// and body of its tree, depth first, with the world current after it was built.
void describe(SceneNode* node, std::vector<std::string>& lines, const std::string& indent) {
  auto line = [&](const char* what, tavo::Scene::SceneObject* part, const glm::mat4& m) {
    std::ostringstream text;
    text << indent << what << " " << typeid(*part).name() << " tag " << part->getTypeTag();
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) text << " " << m[c][r];
    lines.push_back(text.str());
  };
  line("node", node, node->modelMatrix);
  for (tavo::Scene::SceneObject* object : node->objects) line("object", object, object->modelMatrix);
  for (PhysicsObject* body : node->physicsObjects) {
    const glm::vec3 at = body->getPosition();
    line("body", body, body->modelMatrix);
    lines.back() += " at " + std::to_string(at.x) + " " + std::to_string(at.y) + " " + std::to_string(at.z);
  }
  for (SceneNode* child : node->childNodes) describe(child, lines, indent + "  ");
}

// The first 60 pieces of `seed`'s track, each described; `between` runs after every piece.
std::vector<std::vector<std::string>> trackOf(uint32_t seed, const std::function<void()>& between) {
  std::vector<std::vector<std::string>> track;
  std::deque<std::unique_ptr<SceneNode>> kept;
  Mapgenerator generator(seed);
  for (int call = 1; call <= 60; ++call) {
    kept.emplace_back(generator.GenerateMap(call <= 3));
    std::vector<std::string> lines;
    describe(kept.back().get(), lines, "");
    lines.push_back("world " + std::to_string(currentWorld->getWorldId()));
    track.push_back(lines);
    if (kept.size() > 3) kept.pop_front();
    between();
  }
  return track;
}

// A race started with a seed gets the same pieces, furniture and props every time, however many
// other draws from rand() happen between its pieces (apes, particles, the next endless seed); a
// second seed makes another track.
TEST_F(MapgeneratorGLTest, SameSeedBuildsTheSameTrackWhateverElseDraws) {
  const auto first = trackOf(20261217u, [] {});
  int extra = 0;
  const auto again = trackOf(20261217u, [&] {
    extra = (extra + 7) % 23;
    for (int i = 0; i < extra; ++i) std::rand();
    PhysicsApe ape(glm::vec3(0.0f, -500.0f, 0.0f));
  });
  ASSERT_EQ(first.size(), again.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], again[i]) << "piece " << i + 1;

  const auto other = trackOf(20261218u, [] {});
  int differing = 0;
  for (size_t i = 0; i < first.size(); ++i) differing += first[i] != other[i] ? 1 : 0;
  // The first three pieces differ only in their draws' obstacles; most later ones in kind too.
  EXPECT_GT(differing, 50);
}

// Over several random sequences: curves alternate, the countdown falls by exactly one per piece,
// every tenth-after-the-first piece is a portal straight and the one after it is a straight in
// another world, every piece starts at its back wall (out of the world and hidden) on the
// previous piece's exit, planks lie only on straights along +z, and the road is continuous
// across every join.
TEST_F(MapgeneratorGLTest, TrackKeepsItsRulesWhateverTheDraws) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    pieces.clear();
    Mapgenerator generator(seed);
    int lefts = 0, rights = 0, portals = 0;
    for (int call = 1; call <= 45; ++call) {
      SCOPED_TRACE("piece " + std::to_string(call));
      const int64_t x = generator.positionX, z = generator.positionZ;
      const bool wasTurned = generator.turned;
      const int32_t countdown = generator.piecesUntilPortal;
      GameWorld* worldBefore = currentWorld;
      SceneNode* piece = keep(generator.GenerateMap(call <= 3));
      if (pieces.size() > 2) pieces.pop_front();

      // Countdown: one less per call; after the portal piece the next call restarts it at 10.
      EXPECT_EQ(generator.piecesUntilPortal, countdown == 0 ? 10 : countdown - 1);
      const bool portalPiece = generator.piecesUntilPortal == 0;
      EXPECT_EQ(findAll<Portal>(piece).size(), portalPiece ? 1u : 0u);
      if (portalPiece) ++portals;
      if (countdown == 0) {
        EXPECT_NE(currentWorld->getWorldId(), worldBefore->getWorldId());
        EXPECT_EQ(lookOf(piece), currentWorld->getWorldId());
      } else {
        EXPECT_EQ(currentWorld, worldBefore);
      }

      // The kind from the anchor's advance; left only from +z, right only from +x.
      const int64_t dx = generator.positionX - x, dz = generator.positionZ - z;
      const bool straight = (dx == 0 && dz == 480) || (dx == 480 && dz == 0);
      const bool left = dx == 480 && dz == 400, right = dx == 400 && dz == 480;
      ASSERT_TRUE(straight || left || right) << dx << ", " << dz;
      if (straight) {
        EXPECT_EQ(dx == 480, wasTurned);
        EXPECT_EQ(generator.turned, wasTurned);
      }
      if (left) {
        EXPECT_FALSE(wasTurned);
        EXPECT_TRUE(generator.turned);
        ++lefts;
      }
      if (right) {
        EXPECT_TRUE(wasTurned);
        EXPECT_FALSE(generator.turned);
        ++rights;
      }
      if (portalPiece || countdown == 0 || call <= 3) {
        EXPECT_TRUE(straight);
      }

      // The first body at the node's origin; exactly one back wall, across the entry.
      EXPECT_NEAR(glm::distance(piece->physicsObjects[0]->getPosition(), piece->getPosition()), 0.0f, 1e-3f);
      const glm::vec2 entry = wasTurned ? glm::vec2(x - 40, z - 200) : glm::vec2(x, z - 240);
      const glm::vec2 heading = wasTurned ? glm::vec2(1, 0) : glm::vec2(0, 1);
      const std::vector<ManagedPhysicsObject*> walls = backWallsOf(piece);
      ASSERT_EQ(walls.size(), 1u);
      const glm::vec3 wall = walls[0]->getPosition();
      EXPECT_NEAR(wall.x, entry.x, 1e-3f);
      EXPECT_NEAR(wall.z, entry.y, 1e-3f);
      EXPECT_FALSE(inWorld(walls[0]));
      EXPECT_FALSE(walls[0]->drawable->visible);

      // Planks (the street's tag, in an obstacle) only on straights along +z.
      for (SceneNode* child : piece->childNodes)
        for (PhysicsObject* body : child->physicsObjects)
          if (body->getTypeTag() == TypeTag::RampPlank) {
            EXPECT_TRUE(straight && !wasTurned);
          }

      // The road carries across the join with the previous piece and into this one.
      const glm::vec2 across(heading.y, heading.x);
      for (const float side : {-20.0f, 0.0f, 20.0f})
        for (const float along : {-3.0f, 3.0f}) {
          if (call == 1 && along < 0) continue;
          const glm::vec2 p = entry + along * heading + side * across;
          float y = 0.0f;
          EXPECT_EQ(tagBelow(p.x, p.y, &y), TypeTag::Street) << "at (" << p.x << ", " << p.y << ")";
          EXPECT_NEAR(y, 1.0f, 0.05f) << "at (" << p.x << ", " << p.y << ")";
        }
    }
    EXPECT_EQ(portals, 4);  // pieces 10, 21, 32 and 43
    EXPECT_GE(lefts, 1);
    EXPECT_GE(lefts - rights, 0);
    EXPECT_LE(lefts - rights, 1);
  }
}

TEST_F(MapgeneratorGLTest, SwitchWorldNeverKeepsTheWorld) {
  Mapgenerator generator;
  generator.switchWorld();
  EXPECT_NE(currentWorld, worldRegistry.at("DefaultWorld"));
  for (int i = 0; i < 50; ++i) {
    const int before = currentWorld->getWorldId();
    generator.switchWorld();
    EXPECT_NE(currentWorld->getWorldId(), before);
  }
}

// The worlds a seed's track passes through and what it builds stay those of the three worlds as
// they were first drawn, so a seeded race (the daily track, a bench race) keeps its track when
// the list of worlds is rewritten or grows.
TEST_F(MapgeneratorGLTest, ASeedKeepsItsWorldsAndPieces) {
  const struct {
    uint32_t seed;
    const char* worlds;  // the world after each of 60 pieces
    uint64_t pieces;     // FNV-1a of every piece's description
  } cases[] = {
      {1u, "111111111133333333333111111111112222222222233333333333222222", 2196037710178145188ull},
      {20261217u, "111111111133333333333111111111113333333333322222222222333333", 14909642584876370582ull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    std::string worlds;
    uint64_t hash = 14695981039346656037ull;
    for (const auto& piece : trackOf(c.seed, [] {})) {
      worlds += piece.back().substr(6);
      for (const std::string& line : piece)
        for (char ch : line) hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    }
    EXPECT_EQ(worlds, c.worlds);
    EXPECT_EQ(hash, c.pieces);
  }
  Mapgenerator generator(7u);
  std::string switches;
  for (int i = 0; i < 40; ++i) {
    generator.switchWorld();
    switches += std::to_string(currentWorld->getWorldId());
  }
  EXPECT_EQ(switches, "2321323231321212312321312121323132321313");
}

TEST_F(MapgeneratorGLTest, TurnedStraightSitsBesideItsAnchorAndAdvancesXOnly) {
  Mapgenerator generator;
  generator.turned = true;
  generator.positionX = 1000;
  generator.positionZ = 2000;
  SceneNode* piece = keep(new SceneNode(glm::mat4(1.0f)));
  generator.addStraight(piece, false);
  EXPECT_EQ(generator.positionX, 1480);
  EXPECT_EQ(generator.positionZ, 2000);
  const glm::vec3 road = piece->physicsObjects[0]->getPosition();
  EXPECT_NEAR(glm::distance(road, glm::vec3(1200, 0, 1800)), 0.0f, 1e-3f);
  // The road's length (its local z) now runs along +x.
  const btVector3 along =
      piece->physicsObjects[0]->getCollisionObject()->getWorldTransform().getBasis().getColumn(2);
  EXPECT_NEAR(along.x(), 1.0f, 1e-5f);
  EXPECT_NEAR(along.z(), 0.0f, 1e-5f);
  float y = 0.0f;
  EXPECT_EQ(tagBelow(1200 + 230, 1800, &y), TypeTag::Street);
  EXPECT_EQ(tagBelow(1200, 1800 + 40, &y), TypeTag::SideWall) << "a wall on the edge";
}

// Rotors and totems are plain drawables, drawn through the race's root and the pieces' matrices;
// their poles and rings are physics, drawn where the bodies are. Far from the origin, on turned
// straights and in both curves, with the root moved by the debug keys, each rotor must turn at
// the top of its own pole and each totem stand upright beside its ring.
TEST_F(MapgeneratorGLTest, RotorsTopTheirPolesAndTotemsStandBesideTheirRingsAnywhere) {
  Mapgenerator generator;
  root.reset(makeRaceRoot());
  // A portal straight heading +x far from the origin, then a right curve back to +z, a straight
  // along +z, and a left curve.
  generator.positionX = 2400;
  generator.positionZ = 4800;
  generator.turned = true;
  generator.piecesUntilPortal = 1;
  root->addChildNode(generator.GenerateMap(false));
  generator.piecesUntilPortal = 5;
  auto* right = new SceneNode(glm::mat4(1.0f));
  generator.turned = false;
  generator.addCurveRight(right);
  root->addChildNode(right);
  auto* straight = new SceneNode(glm::mat4(1.0f));
  generator.addStraight(straight, false);
  root->addChildNode(straight);
  auto* left = new SceneNode(glm::mat4(1.0f));
  generator.turned = true;
  generator.addCurveLeft(left);
  root->addChildNode(left);
  root->translate(glm::vec3(25, 0, 100));

  const std::vector<WindWheel*> wheels = findAll<WindWheel>(root.get());
  const std::vector<Portal*> portals = findAll<Portal>(root.get());
  ASSERT_EQ(wheels.size(), 4u);
  ASSERT_EQ(portals.size(), 1u);
  std::vector<DrawProbe*> hubs;
  for (WindWheel* wheel : wheels) {
    hubs.push_back(new DrawProbe());
    wheel->rotor->addObject(hubs.back());
  }
  auto* totem = new DrawProbe();
  portals[0]->addObject(totem);
  root->draw();

  for (size_t i = 0; i < wheels.size(); ++i) {
    SCOPED_TRACE("wheel " + std::to_string(i));
    const glm::vec3 pole = wheels[i]->physicsObjects[0]->getPosition();
    const glm::vec3 hub(hubs[i]->drawn[3]);
    EXPECT_NEAR(hub.y, pole.y + 80.0f, 0.01f) << "the pole body is 160 tall about its centre";
    EXPECT_LE(glm::distance(glm::vec2(hub.x, hub.z), glm::vec2(pole.x, pole.z)), 4.0f)
        << "hub (" << hub.x << ", " << hub.z << "), pole (" << pole.x << ", " << pole.z << ")";
  }

  // The totem's frame is the ring's with y mirrored (the model is upside down), so the totem
  // stands upright on the ring's x side.
  PhysicsObject* ring = portals[0]->trigger;
  glm::mat4 ringFrame;
  ring->getCollisionObject()->getWorldTransform().getOpenGLMatrix(&ringFrame[0][0]);
  const glm::mat4 expected = ringFrame * glm::scale(glm::mat4(1.0f), glm::vec3(1, -1, 1));
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(totem->drawn[c][r], expected[c][r], 1e-3f) << c << ", " << r;
  EXPECT_NEAR(ring->getPosition().x, 2400 + 200 + 240 + 25, 1e-3f) << "the portal ends the straight";
}

// The fan obstacle of the first pieces turns about its place seen through the race's root: its
// blades sweep through the road surface on the vehicle's path.
TEST_F(MapgeneratorGLTest, FanOfTheFirstPiecesSweepsTheRoad) {
  Mapgenerator generator;
  root.reset(makeRaceRoot());
  root->addChildNode(generator.GenerateMap(true));
  const std::vector<SimpleRotationFan*> fans = findAll<SimpleRotationFan>(root.get());
  ASSERT_EQ(fans.size(), 1u);
  bool crossedTheRoad = false;
  float lowest = 1e9f;
  for (int frame = 0; frame < 240; ++frame) {
    root->update(kSubstep);
    for (PhysicsObject* blade : fans[0]->physicsObjects) {
      const glm::vec3 p = blade->getPosition();
      lowest = std::min(lowest, p.y);
      if (p.y > 0.0f && p.y < 4.0f && std::fabs(p.x) < 40.0f && std::fabs(p.z - 220.0f) < 1.0f)
        crossedTheRoad = true;
    }
  }
  EXPECT_TRUE(crossedTheRoad);
  EXPECT_LT(lowest, 0.0f);
}

}  // namespace
