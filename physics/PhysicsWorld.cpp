/*
 * Assembles the Bullet world and turns its contact manifolds into calls of registered rules. While
 * the world is being stepped, Bullet calls reportCollisions before each substep; it reduces a
 * manifold to two scene objects and one mean impulse, and dispatchCollision compares their tags
 * with the entries. The walk finds its world through currentPhysicsWorld, which the constructor
 * does not set, so steps taken while it is null report nothing.
 */
#include "physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <stdexcept>

#include "physics/DebugDraw.h"
#include "render/SceneObject.h"

PhysicsWorld* currentPhysicsWorld = nullptr;

PhysicsWorld::PhysicsWorld() {
  broadphase = new btDbvtBroadphase();
  // Defaults: manifold and algorithm pools of 4096, no external pools, EPA on.
  btDefaultCollisionConstructionInfo constructionInfo;
  collisionConfiguration = new btDefaultCollisionConfiguration(constructionInfo);
  dispatcher = new btCollisionDispatcher(collisionConfiguration);
  solver = new btSequentialImpulseConstraintSolver();
  dynamicsWorld = new btDiscreteDynamicsWorld(dispatcher, broadphase, solver, collisionConfiguration);
  dynamicsWorld->setGravity(btVector3(0.0f, -19.81f, 0.0f));

  debugDrawer = new DebugDraw();
  debugDrawer->setDebugMode(btIDebugDraw::DBG_DrawWireframe);
  dynamicsWorld->setDebugDrawer(debugDrawer);

  // Pre-tick: sees the manifolds and impulses the previous substep produced.
  dynamicsWorld->setInternalTickCallback(&PhysicsWorld::reportCollisions, nullptr, true);

  ghostPairCallback = new btGhostPairCallback();
  dynamicsWorld->getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(ghostPairCallback);
}

PhysicsWorld::~PhysicsWorld() {
  // The world goes first because its destructor still uses the broadphase and dispatcher to
  // release the proxies of objects left in it.
  delete dynamicsWorld;
  delete solver;
  delete dispatcher;
  delete broadphase;
  delete ghostPairCallback;
  delete collisionConfiguration;
  delete debugDrawer;
  collisionCallbacks.clear();
}

void PhysicsWorld::registerCollisionCallback(int firstTag, int secondTag, const CollisionCallback& callback) {
  // Rejected here because calling an empty std::function would throw std::bad_function_call in the
  // middle of a simulation step.
  if (!callback) throw std::invalid_argument("PhysicsWorld::registerCollisionCallback: empty callback");
  collisionCallbacks.push_back(CollisionCallbackEntry{firstTag, secondTag, callback});
}

void PhysicsWorld::registerCollisionCallback(int tag, const CollisionCallback& callback) {
  registerCollisionCallback(tag, -1, callback);
}

void PhysicsWorld::dispatchCollision(float impulse, tavo::Scene::SceneObject* a,
                                     tavo::Scene::SceneObject* b) {
  const int tagA = a->getTypeTag();
  const int tagB = b->getTypeTag();
  // Tags match in either order, but a and b are passed on unswapped: an entry (5, 7) also fires
  // for tags 7 and 5, and its callback then gets the 7 first. Registering during this loop could
  // reallocate the vector under it.
  for (const CollisionCallbackEntry& entry : collisionCallbacks) {
    const bool matches = entry.secondTag == -1 ? (tagA == entry.firstTag || tagB == entry.firstTag)
                                               : ((tagA == entry.firstTag && tagB == entry.secondTag) ||
                                                  (tagB == entry.firstTag && tagA == entry.secondTag));
    if (matches) entry.callback(a, b, impulse);
  }
}

void PhysicsWorld::reportCollisions(btDynamicsWorld* /*world*/, btScalar /*timeStep*/) {
  PhysicsWorld* w = currentPhysicsWorld;
  if (w == nullptr) return;
  btDispatcher* d = w->dynamicsWorld->getDispatcher();
  // The count is read anew for every manifold: a callback may take a body out of the world,
  // which releases its manifolds at once and moves the last ones into the freed places.
  for (int i = 0; i < d->getNumManifolds(); ++i) {
    // The try sits inside the loop, so a thrown int skips only the remaining entries for this
    // pair. Other exception types leave the walk.
    try {
      btPersistentManifold* m = d->getManifoldByIndexInternal(i);
      auto* a = static_cast<tavo::Scene::SceneObject*>(m->getBody0()->getUserPointer());
      auto* b = static_cast<tavo::Scene::SceneObject*>(m->getBody1()->getUserPointer());
      if (a == nullptr || b == nullptr) continue;
      if (w->ignoredTypeTag != noIgnoredTypeTag &&
          (a->getTypeTag() == w->ignoredTypeTag || b->getTypeTag() == w->ignoredTypeTag))
        continue;

      int penetrating = 0;
      float impulseSum = 0.0f;
      for (int p = 0; p < m->getNumContacts(); ++p) {
        const btManifoldPoint& point = m->getContactPoint(p);
        // A manifold can hold points that are close but not touching; their distance is not
        // negative.
        if (point.getDistance() < 0.0f) {
          ++penetrating;
          impulseSum += point.getAppliedImpulse();
        }
      }
      // Also keeps the division below from dividing by zero.
      if (penetrating == 0) continue;

      // Impulses 30 and 10 at two penetrating points give 20. The manifold may be released during
      // this call, so m must not be read afterwards.
      w->dispatchCollision(impulseSum / static_cast<float>(penetrating), a, b);
    } catch (int) {
      // A rule may abandon its contact by throwing an int; the walk goes on.
    }
  }
}
