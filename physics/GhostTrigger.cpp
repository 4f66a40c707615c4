/*
 * Polls a Bullet ghost object's overlap list once per update and calls the armed callbacks with
 * the scene objects found there. The setters and the disarming methods only change what the next
 * look at an object compares against, so callbacks may use them in the middle of a walk. The
 * managed variant ties the ghost's stay in currentPhysicsWorld to its own lifetime, so that world
 * must outlive it.
 */
#include "physics/GhostTrigger.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <stdexcept>

#include "physics/PhysicsWorld.h"
#include "render/MeshSceneObject.h"

GhostTrigger::GhostTrigger(glm::vec3 position, tavo::Scene::MeshSceneObject* drawable,
                           btCollisionShape* shape)
    : PhysicsObject(position, drawable, Ghost, shape, 150.0f) {}

GhostTrigger::~GhostTrigger() = default;

void GhostTrigger::update(float /*deltaTime*/) {
  if (tagTriggerOn || watchedObject != nullptr) {
    auto* ghost = static_cast<btGhostObject*>(collisionObject);
    // With three overlaps i runs 2, 1, 0; if the callback at 2 leaves one entry, 1 is skipped and
    // 0 is still read.
    for (int i = ghost->getNumOverlappingObjects() - 1; i >= 0; --i) {
      // Callbacks must not change the world, but a shrunken list must not be read past its end.
      if (i >= ghost->getNumOverlappingObjects()) continue;
      auto* o = static_cast<tavo::Scene::SceneObject*>(ghost->getOverlappingObject(i)->getUserPointer());
      if (o == nullptr) continue;
      if (tagTriggerOn && o->getTypeTag() == watchedTag) {
        tagCallback(o);
        triggered = true;
      }
      // Tested separately from the tag, so one object can fire both callbacks in the same pass.
      if (watchedObject != nullptr && o == watchedObject) {
        objectCallback(o);
        triggered = true;
      }
    }
  }
  syncDrawable();
}

void GhostTrigger::setTagTrigger(int tag, const TriggerCallback& callback) {
  if (!callback) throw std::invalid_argument("GhostTrigger::setTagTrigger: empty callback");
  watchedTag = tag;
  tagTriggerOn = true;
  tagCallback = callback;
}

void GhostTrigger::setObjectTrigger(tavo::Scene::SceneObject* object, const TriggerCallback& callback) {
  // Checked before anything is stored, so a refused call leaves the earlier arming intact.
  if (!callback) throw std::invalid_argument("GhostTrigger::setObjectTrigger: empty callback");
  watchedObject = object;
  objectCallback = callback;
}

void GhostTrigger::disableTagTrigger() { tagTriggerOn = false; }

void GhostTrigger::clearObjectTrigger() { watchedObject = nullptr; }

bool GhostTrigger::wasTriggered() { return triggered; }

ManagedGhostTrigger::ManagedGhostTrigger(glm::vec3 position, tavo::Scene::MeshSceneObject* drawable,
                                         btCollisionShape* shape)
    : GhostTrigger(position, drawable, shape) {
  addCollisionObjectToWorld(currentPhysicsWorld->dynamicsWorld);
}

ManagedGhostTrigger::~ManagedGhostTrigger() {
  // Must happen before the base destructor deletes the ghost, or the world would keep a dangling
  // pointer.
  removeCollisionObjectFromWorld(currentPhysicsWorld->dynamicsWorld);
}

void ManagedGhostTrigger::removeFromWorld() {
  if (!isInWorld()) return;
  removeCollisionObjectFromWorld(currentPhysicsWorld->dynamicsWorld);
  if (drawable != nullptr) drawable->hide();
}

void ManagedGhostTrigger::addToWorld() {
  if (isInWorld()) return;
  addCollisionObjectToWorld(currentPhysicsWorld->dynamicsWorld);
  if (drawable != nullptr) drawable->show();
}
