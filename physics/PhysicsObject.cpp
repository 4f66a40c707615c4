/*
 * Pairs one Bullet collision object with an optional drawable and keeps the two at the same pose.
 * Construction picks a shape and builds either a ghost or a rigid body; afterwards the movers
 * write a new pose through setBodyTransform, and syncDrawable rebuilds the drawable's matrix from
 * the body plus the drawing-only offset, rotation and scale. World membership is read from Bullet
 * itself, and the managed variant enters currentPhysicsWorld on construction and leaves it on
 * destruction.
 */
#include "physics/PhysicsObject.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "base/Units.h"
#include "physics/PhysicsWorld.h"
#include "render/Mesh.h"
#include "render/MeshSceneObject.h"

namespace {

btVector3 toBullet(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }

}  // namespace

// Compares addresses with the shapes of every cached mesh. The constructor stores the answer,
// which decides whether the destructor may delete the shape.
bool isMeshOwnedShape(const btCollisionShape* shape) {
  if (shape == nullptr) return false;
  for (const auto& entry : meshCache) {
    if (entry.second == nullptr) continue;
    for (const SubMesh* subMesh : entry.second->subMeshes) {
      if (shape == static_cast<const btCollisionShape*>(subMesh->convexHullShape) ||
          shape == static_cast<const btCollisionShape*>(subMesh->triangleMeshShape))
        return true;
    }
  }
  return false;
}

PhysicsObject::PhysicsObject(glm::vec3 position, tavo::Scene::MeshSceneObject* drawable, int kind,
                             btCollisionShape* shape, float mass)
    : tavo::Scene::SceneObject(glm::mat4(1.0f)), kind(kind), mass(mass), drawable(drawable) {
  if (drawable != nullptr) {
    // Whatever transform the drawable arrived with is dropped; it starts at the body's position,
    // unrotated and unscaled.
    drawable->modelMatrix = glm::mat4(1.0f);
    drawable->translate(position);
  }

  // An explicit shape wins over the drawable's convex hull, and a sphere of radius 1 stands in
  // when there is neither. A passed shape that no cached mesh holds becomes this object's to
  // delete.
  if (shape != nullptr) {
    this->shape = shape;
    shapeBorrowed = isMeshOwnedShape(shape);
  } else if (drawable != nullptr && drawable->getConvexHullShape() != nullptr) {
    this->shape = drawable->getConvexHullShape();
    shapeBorrowed = true;
  } else {
    this->shape = new btSphereShape(1.0f);
  }

  btTransform start;
  start.setIdentity();
  start.setOrigin(toBullet(position));

  if (kind == Ghost) {
    auto* ghost = new btGhostObject();
    ghost->setCollisionShape(this->shape);
    ghost->setWorldTransform(start);
    // Without contact response the ghost reports overlaps but pushes nothing.
    ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    collisionObject = ghost;
  } else {
    motionState = new btDefaultMotionState(start);
    // Bullet treats mass 0 as immovable, so the 150 that ManagedPhysicsObject passes becomes 0 for
    // a static.
    if (kind == Static) this->mass = 0.0f;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // Other kinds keep zero inertia, which Bullet takes as infinite: torque cannot turn them.
    if (kind == Dynamic) this->shape->calculateLocalInertia(this->mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(this->mass, motionState, this->shape, inertia);
    auto* body = new btRigidBody(info);
    if (kind == Static)
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    collisionObject = body;
  }

  // The contact reports and triggers read the user pointer back as a SceneObject.
  collisionObject->setUserPointer(static_cast<tavo::Scene::SceneObject*>(this));
}

// The body goes before the shape and motion state it points to. It must already be out of its
// world, which ManagedPhysicsObject's destructor sees to.
PhysicsObject::~PhysicsObject() {
  delete drawable;
  delete collisionObject;
  if (!shapeBorrowed) delete shape;
  delete motionState;
}

void PhysicsObject::update(float /*deltaTime*/) {
  // Static drawables are moved by translate and rotate themselves, so they need no sync per frame.
  if (kind != Static) syncDrawable();
}

void PhysicsObject::draw(const RenderPass& pass) {
  if (drawable != nullptr) drawable->draw(pass);
}

// Asking for the position also wakes a sleeping body. The result is the collision object's pose,
// which can differ slightly from the interpolated one a dynamic body is drawn at.
glm::vec3 PhysicsObject::getPosition() {
  collisionObject->activate(true);
  return toGlm(collisionObject->getWorldTransform().getOrigin());
}

void PhysicsObject::translate(glm::vec3 offset) {
  if (drawable != nullptr) drawable->translate(offset);
  btTransform transform = collisionObject->getWorldTransform();
  transform.setOrigin(transform.getOrigin() + toBullet(offset));
  setBodyTransform(transform);
}

// The turn is multiplied on the right, so the axis is in the body's own frame and the origin stays
// put. The axis must not be zero, since it is normalized.
void PhysicsObject::rotate(float angleDegrees, glm::vec3 axis) {
  const btVector3 bulletAxis = toBullet(axis).normalized();
  const btMatrix3x3 rotation(btQuaternion(bulletAxis, angleDegrees * kDegreesToRadians));
  btTransform transform = collisionObject->getWorldTransform();
  transform.setBasis(transform.getBasis() * rotation);
  setBodyTransform(transform);

  if (drawable != nullptr) {
    // The scale is taken off and put back around the turn, because rotating an unevenly scaled
    // matrix would shear the model. This needs a drawScale with an inverse, so no scale factor may
    // be 0.
    drawable->modelMatrix = drawable->modelMatrix * glm::inverse(drawScale);
    drawable->rotate(angleDegrees, axis);
    drawable->modelMatrix = drawable->modelMatrix * drawScale;
  }
}

// Null for a ghost, which is not a rigid body.
btRigidBody* PhysicsObject::getRigidBody() { return btRigidBody::upcast(collisionObject); }

btCollisionObject* PhysicsObject::getCollisionObject() { return collisionObject; }

// Moves the origin round the pivot, then turns the body by the same angle. With the pivot at the
// origin, a body at (10, 0, 0) turned 90 degrees about +y lands at (0, 0, -10). The orbit takes
// the axis in world space, while rotate takes it in the body's frame.
void PhysicsObject::rotateAround(glm::vec3 pivot, float angleDegrees, glm::vec3 axis) {
  collisionObject->activate(true);
  const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), angleDegrees * kDegreesToRadians, axis);
  btTransform transform = collisionObject->getWorldTransform();
  const glm::vec3 oldOrigin = toGlm(transform.getOrigin());
  const glm::vec3 newOrigin = glm::vec3(turn * glm::vec4(oldOrigin - pivot, 1.0f)) + pivot;
  transform.setOrigin(toBullet(newOrigin));
  setBodyTransform(transform);
  if (drawable != nullptr) drawable->translate(newOrigin - oldOrigin);
  rotate(angleDegrees, axis);
}

int PhysicsObject::getKind() { return kind; }

// Factors accumulate: scaling by 2 and then by 3 draws the model 6 times as large. The collision
// shape keeps its size.
void PhysicsObject::scaleDrawable(glm::vec3 factors) {
  drawScale = drawScale * glm::scale(glm::mat4(1.0f), factors);
  syncDrawable();
}

void PhysicsObject::offsetDrawable(glm::vec3 offset) {
  drawOffset = drawOffset * glm::translate(glm::mat4(1.0f), offset);
  syncDrawable();
}

void PhysicsObject::rotateDrawable(float angleDegrees, glm::vec3 axis) {
  drawRotation = drawRotation * glm::rotate(glm::mat4(1.0f), angleDegrees * kDegreesToRadians, axis);
  syncDrawable();
}

void PhysicsObject::syncDrawable() {
  if (drawable == nullptr) return;
  collisionObject->activate(true);
  // Bullet writes the motion state of a dynamic body after every step (interpolated); a static
  // body's motion state keeps its creation transform, so moved statics are read from the
  // collision object itself.
  btTransform bodyTransform;
  if (motionState != nullptr && kind == Dynamic)
    motionState->getWorldTransform(bodyTransform);
  else
    bodyTransform = collisionObject->getWorldTransform();
  glm::mat4 body;
  bodyTransform.getOpenGLMatrix(glm::value_ptr(body));
  // Read from right to left: a model point (1, 0, 0) with scale 2, a body at (10, 0, 0) and offset
  // (0, 1, 0) goes to (2, 0, 0), (12, 0, 0) and (12, 1, 0). The offset is therefore along world
  // axes, and the drawing rotation turns about the body's origin.
  drawable->modelMatrix = drawOffset * body * drawRotation * drawScale;
}

void PhysicsObject::setBodyTransform(const btTransform& transform) {
  collisionObject->setWorldTransform(transform);
  // A rigid body is drawn from its motion state, which Bullet rewrites after every step from the
  // interpolation transform, also in a frame too short for a whole substep. Both get the new
  // pose, or the body would be drawn (and interpolated) at the old one until the next substep.
  collisionObject->setInterpolationWorldTransform(transform);
  if (motionState != nullptr) motionState->setWorldTransform(transform);
}

// Bullet sets the broadphase handle on adding and clears it on removal, so no separate flag can
// fall out of step.
bool PhysicsObject::isInWorld() const { return collisionObject->getBroadphaseHandle() != nullptr; }

void PhysicsObject::addCollisionObjectToWorld(btDiscreteDynamicsWorld* world) {
  if (isInWorld()) return;  // Bullet would hold it twice
  // The mask -3 has every bit set except 2, the StaticFilter bit. Ghosts are in that group
  // themselves, so they do not overlap each other either.
  if (kind == Ghost)
    world->addCollisionObject(collisionObject, btBroadphaseProxy::StaticFilter, -3);
  else
    world->addRigidBody(getRigidBody());
}

void PhysicsObject::removeCollisionObjectFromWorld(btDiscreteDynamicsWorld* world) {
  if (!isInWorld()) return;
  // Removal mirrors the way of adding, as the world keeps extra lists for rigid bodies.
  if (kind == Ghost)
    world->removeCollisionObject(collisionObject);
  else
    world->removeRigidBody(getRigidBody());
}

ManagedPhysicsObject::ManagedPhysicsObject(glm::vec3 position, tavo::Scene::MeshSceneObject* drawable,
                                           int kind, btCollisionShape* shape)
    : PhysicsObject(position, drawable, kind, shape, 150.0f) {
  addCollisionObjectToWorld(currentPhysicsWorld->dynamicsWorld);
}

ManagedPhysicsObject::~ManagedPhysicsObject() {
  removeCollisionObjectFromWorld(currentPhysicsWorld->dynamicsWorld);
}

void ManagedPhysicsObject::removeFromWorld() {
  // Returning early also leaves the drawable's visibility alone. The body keeps its pose while
  // out, so addToWorld brings it back where it was.
  if (!isInWorld()) return;
  removeCollisionObjectFromWorld(currentPhysicsWorld->dynamicsWorld);
  if (drawable != nullptr) drawable->hide();
}

void ManagedPhysicsObject::addToWorld() {
  if (isInWorld()) return;
  addCollisionObjectToWorld(currentPhysicsWorld->dynamicsWorld);
  if (drawable != nullptr) drawable->show();
}
