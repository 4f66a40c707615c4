#pragma once
// A scene object backed by one Bullet collision object, with an optional drawable that follows
// it. Physics objects live in world coordinates: a scene node holding them forwards its own
// translations and rotations to translate and rotateAround instead of multiplying its matrix in.
#include <btBulletDynamicsCommon.h>

#include <glm/glm.hpp>

#include "render/SceneObject.h"

namespace tavo {
namespace Scene {
class MeshSceneObject;
}
}  // namespace tavo

enum PhysicsKind : int {
  Dynamic = 0,  // a rigid body with mass
  Static = 1,   // a rigid body of mass 0
  Ghost = 2,    // a btGhostObject without contact response, for triggers
};

class PhysicsObject : public tavo::Scene::SceneObject {
 public:
  // Builds the collision object at `position` (identity rotation) without adding it to any
  // world. Without a shape the drawable's convex hull is borrowed, without either a sphere of
  // radius 1 is made. A shape passed in is borrowed when a cached mesh owns it, otherwise owned.
  // The mass is ignored for Static and Ghost. Takes ownership of the drawable.
  PhysicsObject(glm::vec3 position, tavo::Scene::MeshSceneObject* drawable, int kind, btCollisionShape* shape,
                float mass);
  // Deletes the drawable, the collision object, the shape unless borrowed, the motion state.
  ~PhysicsObject() override;
  PhysicsObject(const PhysicsObject&) = delete;
  PhysicsObject& operator=(const PhysicsObject&) = delete;

  // Dynamic and Ghost: syncDrawable. Static: nothing. The frame time is not used.
  void update(float deltaTime) override;
  // Draws the drawable, if any, in `pass`.
  using tavo::Scene::SceneObject::draw;
  void draw(const RenderPass& pass) override;
  // Wakes the collision object and returns the origin of its world transform.
  glm::vec3 getPosition() override;
  // Moves drawable and body by `offset`: the collision object, its interpolation transform and
  // the motion state all take the new pose at once.
  void translate(glm::vec3 offset) override;
  // Turns the body about its own origin in its own frame (every transform of it, as translate
  // does), and the drawable inside its draw scale.
  void rotate(float angleDegrees, glm::vec3 axis) override;

  // Null for Ghost.
  virtual btRigidBody* getRigidBody();
  virtual btCollisionObject* getCollisionObject();
  // Moves the origin on a circle about `pivot`, then turns the object as rotate does.
  virtual void rotateAround(glm::vec3 pivot, float angleDegrees, glm::vec3 axis);
  virtual int getKind();
  // The drawable-only transforms; each is appended on the right and applied at once.
  virtual void scaleDrawable(glm::vec3 factors);
  virtual void offsetDrawable(glm::vec3 offset);
  virtual void rotateDrawable(float angleDegrees, glm::vec3 axis);

  // Recomputes the drawable's model matrix from the body transform:
  // drawOffset x body x drawRotation x drawScale. Wakes the collision object.
  void syncDrawable();

  bool shapeBorrowed = false;  // the shape belongs to a mesh and is never deleted here
  btCollisionObject* collisionObject = nullptr;
  int kind;
  btCollisionShape* shape = nullptr;
  btDefaultMotionState* motionState = nullptr;  // null for Ghost
  float mass;
  tavo::Scene::MeshSceneObject* drawable = nullptr;
  glm::mat4 drawScale{1.0f};     // innermost, drawable only
  glm::mat4 drawOffset{1.0f};    // outermost, in world space, drawable only
  glm::mat4 drawRotation{1.0f};  // in the body's frame, drawable only

 protected:
  // Ghost: addCollisionObject with group StaticFilter and mask -3, so a ghost overlaps only
  // non-static bodies. Dynamic and Static: addRigidBody with Bullet's default filters. Nothing
  // when the object is already in a world.
  void addCollisionObjectToWorld(btDiscreteDynamicsWorld* world);
  // Nothing when the object is in no world.
  void removeCollisionObjectFromWorld(btDiscreteDynamicsWorld* world);
  // True while the collision object is in a dynamics world (Bullet gives it a broadphase proxy
  // for exactly that time).
  bool isInWorld() const;
  // The pose of a move: collision object, interpolation transform and motion state.
  void setBodyTransform(const btTransform& transform);
};

// A physics object that is in currentPhysicsWorld from construction to destruction, except
// while taken out with removeFromWorld.
class ManagedPhysicsObject : public PhysicsObject {
 public:
  // Mass 150; adds the collision object to currentPhysicsWorld, which must be set.
  ManagedPhysicsObject(glm::vec3 position, tavo::Scene::MeshSceneObject* drawable, int kind,
                       btCollisionShape* shape);
  // Takes the collision object out of currentPhysicsWorld (again, if already out).
  ~ManagedPhysicsObject() override;

  // Takes the collision object out of the world and hides the drawable. Allowed inside a
  // contact report. Nothing when already out.
  virtual void removeFromWorld();
  // Puts it back with the filters the constructor used and shows the drawable. Nothing when
  // already in.
  virtual void addToWorld();
};

// True when `shape` is one of the collision shapes owned by a cached mesh.
bool isMeshOwnedShape(const btCollisionShape* shape);
