/*
 * Gives the spinning ring a trigger volume whose callback makes the sky and music match
 * currentWorld once the vehicle enters it. currentWorld is read at that moment, so the generator
 * must already have built the piece after the portal, which is when it switches worlds. Disarming
 * the trigger last keeps the change from repeating.
 */
#include "world/Portal.h"

#include "base/Sound.h"
#include "base/TypeTag.h"
#include "physics/GhostTrigger.h"
#include "render/Camera.h"
#include "render/MeshSceneObject.h"
#include "world/GameWorld.h"

namespace {

// Degrees per second.
constexpr float kSpinRate = 90.0f;

}  // namespace

Portal::Portal() : SceneNode(glm::mat4(1.0f)) {
  auto* ring =
      new tavo::Scene::TexturedMeshSceneObject("Geometry/portal.obj", glm::mat4(1.0f), "Shader/vbo_vao.vert",
                                               "Shader/portalShader.frag", "Textures/portal.png");
  trigger = new ManagedGhostTrigger(glm::vec3(0.0f), ring, new btBoxShape(btVector3(70.0f, 70.0f, 3.0f)));
  // The callback holds this portal's address, which stays valid because the trigger belongs to the
  // portal's own node.
  trigger->setTagTrigger(TypeTag::Vehicle, [this](tavo::Scene::SceneObject* other) { onTrigger(other); });
  addPhysicsObject(trigger);

  auto* totemPole = new tavo::Scene::TexturedMeshSceneObject("Geometry/totem_pole.obj", glm::mat4(1.0f),
                                                             "Shader/vbo_vao.vert", "Shader/vbo_vao.frag",
                                                             "Textures/totem_pole_tex.png");
  addObject(totemPole);
}

Portal::~Portal() = default;

void Portal::update(float deltaTime) {
  trigger->rotate(deltaTime * kSpinRate, glm::vec3(0.0f, 0.0f, 1.0f));
  SceneNode::update(deltaTime);
}

void Portal::onTrigger(tavo::Scene::SceneObject* /*other*/) {
  if (trigger->wasTriggered()) return;
  activeCamera->skyBox = currentWorld->getSkyBox();
  SoundSystem::setPaused(SoundSystem::musicChannel(), true);
  SoundSystem::setPaused(SoundSystem::effectsChannel(), true);
  const int music = currentWorld->getMusicStream();
  // With sound off the old music is still paused, but nothing new starts.
  if (SoundSystem::soundEnabled) SoundSystem::playMusic(music, true);
  trigger->disableTagTrigger();
}
