// Portals on a real dynamics world: the parts, the spin, and the one-time switch of sky and
// music when the vehicle passes, through the real trigger and the real sound system.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "PhysicsTestWorld.h"
#include "base/Sound.h"
#include "base/TypeTag.h"
#include "physics/GhostTrigger.h"
#include "physics/PhysicsObject.h"
#include "render/Camera.h"
#include "render/Mesh.h"
#include "render/MeshSceneObject.h"
#include "render/Texture.h"
#include "world/GameWorld.h"
#include "world/Portal.h"

namespace {

using physicstest::kSubstep;
using tavo::Scene::TexturedMeshSceneObject;

class PortalGLTest : public physicstest::PhysicsWorldGLTest {
 protected:
  void SetUp() override {
    PhysicsWorldGLTest::SetUp();
    if (HasFatalFailure()) return;
    createWorlds();
    camera = std::make_unique<Camera>(glm::perspective(55.0f, 16.0f / 9.0f, 0.1f, 500.0f));
    activeCamera = camera.get();
    camera->skyBox = &raceSky;
    currentWorld = worldRegistry.at("HellWorld");
    addGround(0);
    portal = std::make_unique<Portal>();
  }
  void TearDown() override {
    portal.reset();
    visitor.reset();
    activeCamera = nullptr;
    if (SoundSystem::soundEnabled) SoundSystem::release();
    PhysicsWorldGLTest::TearDown();
  }
  // One race frame: the physics step, then the scene update.
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      step(kSubstep);
      if (visitor) visitor->update(kSubstep);
      portal->update(kSubstep);
    }
  }
  // A dynamic box carrying `tag`, resting on the ground inside the ring.
  void placeVisitor(int tag) {
    visitor = std::make_unique<ManagedPhysicsObject>(glm::vec3(0, 1, 0), nullptr, Dynamic,
                                                     new btBoxShape(btVector3(1, 1, 1)));
    visitor->setTypeTag(tag);
  }
  std::unique_ptr<Camera> camera;
  tavo::Scene::SceneObject raceSky{glm::mat4(1.0f)};
  std::unique_ptr<Portal> portal;
  std::unique_ptr<ManagedPhysicsObject> visitor;
};

TEST_F(PortalGLTest, HoldsTheRingOnAnArmedTriggerAndTheTotemPole) {
  ASSERT_EQ(portal->physicsObjects.size(), 1u);
  EXPECT_EQ(portal->physicsObjects[0], portal->trigger);
  EXPECT_EQ(portal->trigger->getKind(), Ghost);
  EXPECT_TRUE(portal->trigger->tagTriggerOn);
  EXPECT_EQ(portal->trigger->watchedTag, TypeTag::Vehicle);
  EXPECT_EQ(portal->trigger->getPosition(), glm::vec3(0.0f));
  auto* box = dynamic_cast<btBoxShape*>(portal->trigger->shape);
  ASSERT_NE(box, nullptr);
  const btVector3 half = box->getHalfExtentsWithMargin();
  EXPECT_NEAR(half.x(), 70, 1e-4);
  EXPECT_NEAR(half.y(), 70, 1e-4);
  EXPECT_NEAR(half.z(), 3, 1e-4);
  auto* ring = dynamic_cast<TexturedMeshSceneObject*>(portal->trigger->drawable);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->mesh, getMesh("Geometry/portal.obj"));
  EXPECT_EQ(ring->texture, getTexture("Textures/portal.png"));
  ASSERT_EQ(portal->objects.size(), 1u);
  auto* totem = dynamic_cast<TexturedMeshSceneObject*>(portal->objects[0]);
  ASSERT_NE(totem, nullptr);
  EXPECT_EQ(totem->mesh, getMesh("Geometry/totem_pole.obj"));
  EXPECT_EQ(totem->texture, getTexture("Textures/totem_pole_tex.png"));
}

TEST_F(PortalGLTest, RingTurnsNinetyDegreesPerSecondAtAnyFrameRate) {
  auto angle = [&] {
    // The ring's x axis in the x-y plane.
    const glm::mat4 m = portal->trigger->drawable->modelMatrix;
    return glm::degrees(std::atan2(m[0][1], m[0][0]));
  };
  for (int i = 0; i < 4; ++i) portal->update(0.25f);  // one second in four slow frames
  EXPECT_NEAR(angle(), 90.0f, 0.05f);
  for (int i = 0; i < 500; ++i) portal->update(0.001f);  // half a second in 500 fast ones
  EXPECT_NEAR(angle(), 135.0f, 0.1f);
  // The spin is about the ring's own axis: the ring stays where it is.
  EXPECT_NEAR(glm::length(portal->trigger->getPosition()), 0.0f, 1e-5f);
}

TEST_F(PortalGLTest, VehicleStayingInsideSwitchesSkyAndMusicOnce) {
  SoundSystem::init();
  ASSERT_TRUE(SoundSystem::soundEnabled);
  SoundSystem::playMusic(RaceStartMusic, true);
  SoundSystem::Channel* raceMusic = SoundSystem::musicChannel();
  placeVisitor(TypeTag::Vehicle);
  frames(2);
  EXPECT_EQ(camera->skyBox, currentWorld->getSkyBox());
  EXPECT_TRUE(portal->trigger->wasTriggered());
  EXPECT_FALSE(portal->trigger->tagTriggerOn);
  EXPECT_TRUE(SoundSystem::isPaused(raceMusic));
  SoundSystem::Channel* worldMusic = SoundSystem::musicChannel();
  EXPECT_NE(worldMusic, raceMusic);
  EXPECT_TRUE(SoundSystem::isPlaying(worldMusic));
  EXPECT_FALSE(SoundSystem::isPaused(worldMusic));

  // Still inside for another second: nothing changes again.
  camera->skyBox = &raceSky;
  frames(60);
  EXPECT_EQ(camera->skyBox, &raceSky);
  EXPECT_EQ(SoundSystem::musicChannel(), worldMusic);
  EXPECT_FALSE(SoundSystem::isPaused(worldMusic));
}

TEST_F(PortalGLTest, WithoutSoundOnlyTheSkyChanges) {
  SoundSystem::release();  // as after a start-up whose sound failed
  ASSERT_FALSE(SoundSystem::soundEnabled);
  SoundSystem::Channel* before = SoundSystem::musicChannel();
  placeVisitor(TypeTag::Vehicle);
  frames(2);
  EXPECT_EQ(camera->skyBox, currentWorld->getSkyBox());
  EXPECT_EQ(SoundSystem::musicChannel(), before);
  EXPECT_FALSE(portal->trigger->tagTriggerOn);
}

TEST_F(PortalGLTest, ApesPassingThroughDoNothing) {
  placeVisitor(TypeTag::Ape);
  frames(30);
  EXPECT_EQ(camera->skyBox, &raceSky);
  EXPECT_FALSE(portal->trigger->wasTriggered());
  EXPECT_TRUE(portal->trigger->tagTriggerOn);
}

}  // namespace
