#pragma once
// The Bullet rigid-body simulation of one race and its contact reports: at the start of every
// fixed substep the contact manifolds of the previous substep are condensed into one report per
// touching pair and handed to the registered CollisionCallbacks, filtered by type tags.
#include <btBulletDynamicsCommon.h>

#include <functional>
#include <limits>
#include <vector>

class DebugDraw;
class btGhostPairCallback;

namespace tavo {
namespace Scene {
class SceneObject;
}
}  // namespace tavo

// (body 0's object, body 1's object, mean applied impulse of the penetrating contact points).
// The objects are the user pointers of the two collision objects of a contact manifold.
using CollisionCallback = std::function<void(tavo::Scene::SceneObject*, tavo::Scene::SceneObject*, float)>;

struct CollisionCallbackEntry {
  int firstTag;   // a type tag one of the two objects must carry
  int secondTag;  // the tag the other one must carry; -1 means any partner
  CollisionCallback callback;
};

// The value of ignoredTypeTag under which no contact is ignored.
constexpr int noIgnoredTypeTag = std::numeric_limits<int>::min();

// Every collision object added to dynamicsWorld must carry a user pointer that is a
// tavo::Scene::SceneObject* (converted to void*), and that object must outlive its membership.
class PhysicsWorld {
 public:
  // Needs a current GL context (the debug drawer builds its line program).
  PhysicsWorld();
  // Every collision object and action must have been removed from dynamicsWorld before.
  virtual ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Appends an entry; throws std::invalid_argument for an empty callback. Must not be called
  // from inside a callback.
  void registerCollisionCallback(int firstTag, int secondTag, const CollisionCallback& callback);
  // The same with any partner (second tag -1).
  void registerCollisionCallback(int tag, const CollisionCallback& callback);

  // Calls every matching entry, in registration order, with (a, b, impulse).
  void dispatchCollision(float impulse, tavo::Scene::SceneObject* a, tavo::Scene::SceneObject* b);

  // Bullet's pre-tick callback: walks the manifolds of currentPhysicsWorld. Both arguments are
  // ignored.
  static void reportCollisions(btDynamicsWorld* world, btScalar timeStep);

  // The owner steps it once per frame: stepSimulation(frameTime, 10, 1.0f / 60.0f).
  btDiscreteDynamicsWorld* dynamicsWorld = nullptr;
  btDefaultCollisionConfiguration* collisionConfiguration = nullptr;
  btDbvtBroadphase* broadphase = nullptr;
  btCollisionDispatcher* dispatcher = nullptr;
  btSequentialImpulseConstraintSolver* solver = nullptr;
  DebugDraw* debugDrawer = nullptr;
  std::vector<CollisionCallbackEntry> collisionCallbacks;
  // Contacts in which either object carries this tag are never reported; the race sets 3.
  int ignoredTypeTag = noIgnoredTypeTag;
  // Keeps the overlap lists of ghost objects current; lives as long as the broadphase's pair cache.
  btGhostPairCallback* ghostPairCallback = nullptr;
};

// The world of the running race; set by the race right after constructing it and before any
// physics-backed object exists. Managed objects and the contact reports go through it.
extern PhysicsWorld* currentPhysicsWorld;
