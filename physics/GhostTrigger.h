#pragma once
// A trigger volume: a ghost physics object that, once per frame, calls a callback for every
// overlapping object carrying the watched type tag, and another for one watched object.
// Overlap is Bullet's broadphase overlap of bounding boxes, as of the last physics step. A
// trigger fires every frame while an object stays inside; a callback that wants one firing
// disarms the trigger itself.
#include <functional>

#include "physics/PhysicsObject.h"

// Receives the scene object (user pointer) of an overlapping collision object.
using TriggerCallback = std::function<void(tavo::Scene::SceneObject*)>;

class GhostTrigger : public PhysicsObject {
 public:
  // A Ghost of mass 150 (which has no effect), neither trigger armed. Not added to any world.
  GhostTrigger(glm::vec3 position, tavo::Scene::MeshSceneObject* drawable, btCollisionShape* shape);
  ~GhostTrigger() override;

  // Walks the overlapping objects from the last to the first and fires the armed triggers; the
  // arming is read anew for every object, so a callback that disarms stops the walk's further
  // calls. Then keeps the drawable in place. The frame time is not used.
  void update(float deltaTime) override;

  // Arms the tag trigger (re-arming replaces tag and callback). Throws std::invalid_argument for
  // an empty callback.
  virtual void setTagTrigger(int tag, const TriggerCallback& callback);
  // Arms the object trigger; a null object leaves it off. Throws std::invalid_argument for an
  // empty callback.
  virtual void setObjectTrigger(tavo::Scene::SceneObject* object, const TriggerCallback& callback);
  // The callbacks stay stored; only the arming is cleared.
  virtual void disableTagTrigger();
  virtual void clearObjectTrigger();
  // True once any callback has returned; never reset.
  virtual bool wasTriggered();

  bool tagTriggerOn = false;
  int watchedTag = 0;
  tavo::Scene::SceneObject* watchedObject = nullptr;  // not owned; null means off
  TriggerCallback tagCallback;
  TriggerCallback objectCallback;
  bool triggered = false;
};

// A trigger that is in currentPhysicsWorld from construction to destruction, except while taken
// out with removeFromWorld.
class ManagedGhostTrigger : public GhostTrigger {
 public:
  // Adds the ghost to currentPhysicsWorld, which must be set, with group StaticFilter and
  // mask -3: it overlaps only non-static bodies.
  ManagedGhostTrigger(glm::vec3 position, tavo::Scene::MeshSceneObject* drawable, btCollisionShape* shape);
  ~ManagedGhostTrigger() override;

  // As ManagedPhysicsObject's: each does nothing when the ghost is already out or in.
  virtual void removeFromWorld();
  virtual void addToWorld();
};
