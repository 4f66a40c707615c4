// The track caches filled at start: a long generated track loads no model, image or program
// afterwards, and the warming leaves the random sequence and the current worlds alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <set>

#include "PhysicsTestWorld.h"
#include "render/Mesh.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "scene/SceneNode.h"
#include "world/GameWorld.h"
#include "world/Mapgenerator.h"
#include "world/Warmup.h"

namespace {

class WarmupGLTest : public physicstest::PhysicsWorldGLTest {};

TEST_F(WarmupGLTest, StreamedTrackLoadsNothingOnceTheCachesAreWarm) {
  createWorlds();
  GameWorld* const worldBefore = currentWorld;
  PhysicsWorld* const physicsWorldBefore = currentPhysicsWorld;
  std::srand(7);
  const int firstDraw = std::rand();
  std::srand(7);
  warmTrackCaches();
  EXPECT_EQ(std::rand(), firstDraw) << "the warming drew from rand()";
  EXPECT_EQ(currentWorld, worldBefore);
  EXPECT_EQ(currentPhysicsWorld, physicsWorldBefore);

  const size_t meshes = meshCache.size(), textures = textureCache.size(), shaders = shaderCache.size();
  // Sixty pieces streamed as a race does: every piece kind, portals, and all three worlds.
  std::srand(7);
  Mapgenerator generator;
  std::deque<std::unique_ptr<SceneNode>> alive;
  std::set<int> worlds;
  for (int piece = 0; piece < 60; ++piece) {
    alive.emplace_back(generator.GenerateMap(piece < 3));
    worlds.insert(currentWorld->getWorldId());
    if (alive.size() > 3) alive.pop_front();
  }
  ASSERT_EQ(worlds.size(), 3u);
  EXPECT_EQ(meshCache.size(), meshes);
  EXPECT_EQ(textureCache.size(), textures);
  EXPECT_EQ(shaderCache.size(), shaders);
}

}  // namespace
