// Physics objects on a real dynamics world: shape choice and borrowing, the three kinds, the
// drawable following its body, the incremental moves and the drawable-only transforms, and
// leaving and re-entering the world.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <vector>

#include "PhysicsTestWorld.h"
#include "physics/PhysicsObject.h"
#include "render/Mesh.h"
#include "render/MeshSceneObject.h"

namespace {

using physicstest::kSubstep;
using tavo::Scene::MeshSceneObject;
using tavo::Scene::SceneObject;

// Returns a raw pointer that each test hands straight on to a physics object, except for the probe
// cube, which is deleted by hand.
MeshSceneObject* newCube() {
  return new MeshSceneObject(physicstest::cubeModelPath(), glm::mat4(1.0f), "Shader/line.vert",
                             "Shader/line.frag");
}

// glm stores matrices by column, so the fourth column holds the translation.
glm::vec3 translationOf(const glm::mat4& m) { return glm::vec3(m[3]); }
glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }

void expectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectMatrixNear(const glm::mat4& actual, const glm::mat4& expected) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(actual[c][r], expected[c][r], 1e-4f) << "column " << c << " row " << r;
}

class PhysicsObjectGLTest : public physicstest::PhysicsWorldGLTest {
 protected:
  void TearDown() override {
    objects.clear();  // every managed object leaves the world before it goes
    PhysicsWorldGLTest::TearDown();
  }
  // Hands ownership to the fixture and returns the same pointer with its full type, since the list
  // itself knows its entries just as SceneObject.
  template <typename T>
  T* keep(T* object) {
    objects.emplace_back(object);
    return object;
  }
  // With no shape given the object takes the hull of its drawable, or a sphere of radius one when
  // it has no drawable either. The constructor already puts it into the world; the tag follows
  // afterwards, which is early enough because no substep has run in between.
  ManagedPhysicsObject* managed(glm::vec3 position, MeshSceneObject* drawable, int kind,
                                btCollisionShape* shape = nullptr, int tag = 0) {
    auto* object = keep(new ManagedPhysicsObject(position, drawable, kind, shape));
    object->setTypeTag(tag);
    return object;
  }
  // Each round is one substep, so frames(30) is half a second of simulated time. The step comes
  // first because update brings the drawable to the pose it produced; the other way round the
  // pictures would lag a frame behind.
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      step(kSubstep);
      for (auto& o : objects) o->update(kSubstep);
    }
  }
  std::vector<std::unique_ptr<SceneObject>> objects;
};

TEST_F(PhysicsObjectGLTest, EachKindBuildsItsOwnCollisionObjectAndFilters) {
  const struct {
    int kind;
    bool rigid;
    int flag;
    float inverseMass;
    // StaticFilter is bit value 2 and AllFilter is -1, so the mask -3 is every bit except the
    // static one: static bodies and ghosts form no pairs among themselves.
    int group, mask;
  } cases[] = {
      {Dynamic, true, 0, 1.0f / 150.0f, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter},
      {Static, true, btCollisionObject::CF_STATIC_OBJECT, 0.0f, btBroadphaseProxy::StaticFilter, -3},
      // Bullet marks every plain collision object static.
      {Ghost, false, btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE, 0.0f,
       btBroadphaseProxy::StaticFilter, -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ManagedPhysicsObject* object = managed(glm::vec3(1, 2, 3), nullptr, c.kind);
    btCollisionObject* co = object->getCollisionObject();
    EXPECT_EQ(object->getKind(), c.kind);
    EXPECT_EQ(co->getUserPointer(), static_cast<SceneObject*>(object));
    EXPECT_EQ(object->getRigidBody() != nullptr, c.rigid);
    EXPECT_EQ(object->motionState != nullptr, c.rigid);
    EXPECT_EQ(co->getCollisionFlags() &
                  (btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE),
              c.flag);
    if (c.rigid) {
      EXPECT_FLOAT_EQ(object->getRigidBody()->getInvMass(), c.inverseMass);
    }
    // Bullet gives an object its broadphase handle on entering the world, so null here would mean
    // the constructor did not add it. The ASSERT guards the two reads below.
    ASSERT_NE(co->getBroadphaseHandle(), nullptr);
    EXPECT_EQ(co->getBroadphaseHandle()->m_collisionFilterGroup, c.group);
    EXPECT_EQ(co->getBroadphaseHandle()->m_collisionFilterMask, c.mask);
    expectNear(object->getPosition(), glm::vec3(1, 2, 3));
  }
  EXPECT_EQ(world->dynamicsWorld->getNumCollisionObjects(), 3);
}

TEST_F(PhysicsObjectGLTest, WithoutDrawableOrShapeItIsASphereOfRadiusOneThatDrawsNothing) {
  addGround(0);
  ManagedPhysicsObject* ball = managed(glm::vec3(0, 4, 0), nullptr, Dynamic);
  ASSERT_EQ(ball->shape->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
  EXPECT_FLOAT_EQ(static_cast<btSphereShape*>(ball->shape)->getRadius(), 1.0f);
  EXPECT_FALSE(ball->shapeBorrowed);
  ball->draw();
  // Two seconds are plenty: falling the three units down to rest takes about 0.55 s, and the
  // remainder lets the ball settle.
  frames(120);
  EXPECT_NEAR(ball->getPosition().y, 1.0f, 0.05f) << "rests on the ground with its centre one above it";
}

TEST_F(PhysicsObjectGLTest, ADynamicObjectFallsAt19_81AndItsDrawableFollowsEveryFrame) {
  MeshSceneObject* cube = newCube();
  ManagedPhysicsObject* object = managed(glm::vec3(2, 50, -3), cube, Dynamic);
  EXPECT_EQ(object->shape, cube->getConvexHullShape());
  EXPECT_TRUE(object->shapeBorrowed);
  expectNear(translationOf(cube->modelMatrix), glm::vec3(2, 50, -3));

  for (int frame = 0; frame < 30; ++frame) {
    frames(1);
    btTransform t;
    object->motionState->getWorldTransform(t);
    expectNear(translationOf(cube->modelMatrix), toGlm(t.getOrigin()));
  }
  // Thirty substeps of 1/60 s make half a second, so the speed is 19.81 * 0.5 = 9.905. The
  // distance fallen by then is about 2.56, which puts the height below the limit of 48.
  EXPECT_NEAR(object->getRigidBody()->getLinearVelocity().y(), -19.81f * 0.5f, 0.01f);
  EXPECT_LT(object->getPosition().y, 50.0f - 2.0f);
  EXPECT_FLOAT_EQ(object->getPosition().x, 2.0f);
}

TEST_F(PhysicsObjectGLTest, AStaticObjectMovesOnlyWhenTranslatedAndItsContactsMoveWithIt) {
  MeshSceneObject* cube = newCube();
  ManagedPhysicsObject* block = managed(glm::vec3(0, 0, 0), cube, Static);
  frames(30);
  expectNear(block->getPosition(), glm::vec3(0, 0, 0));
  expectNear(translationOf(cube->modelMatrix), glm::vec3(0, 0, 0));

  block->translate(glm::vec3(0, 0, 10));
  expectNear(block->getPosition(), glm::vec3(0, 0, 10));
  expectNear(translationOf(cube->modelMatrix), glm::vec3(0, 0, 10));

  // The balls have radius one and the block's top is at y = 1, so the first comes to rest at 2.
  // The other has nothing under it and drops about 22 units in the 1.5 s that follow, far past the
  // limit of -5.
  ManagedPhysicsObject* onTop = managed(glm::vec3(0, 4, 10), nullptr, Dynamic);
  ManagedPhysicsObject* atOldPlace = managed(glm::vec3(0, 4, 0), nullptr, Dynamic);
  frames(90);
  EXPECT_NEAR(onTop->getPosition().y, 2.0f, 0.1f) << "lands on the moved block";
  EXPECT_LT(atOldPlace->getPosition().y, -5.0f) << "nothing is left where the block was";
  expectNear(translationOf(cube->modelMatrix), glm::vec3(0, 0, 10));

  // A drawable-only change after the move keeps the moved place.
  block->offsetDrawable(glm::vec3(0, 1, 0));
  expectNear(translationOf(cube->modelMatrix), glm::vec3(0, 1, 10));
}

TEST_F(PhysicsObjectGLTest, RotateAroundMovesTheOriginOnACircleAndTurnsBodyAndDrawable) {
  const struct {
    const char* name;
    // Second row traced: start minus pivot is (0, -4, -10); a quarter turn about y takes (x, z) to
    // (z, -x), giving (-10, -4, 0); adding the pivot yields (-5, 3, 10). In the last row the
    // offset is zero, so the origin stays and just the orientation changes.
    glm::vec3 start, pivot, end;
  } cases[] = {
      {"pivot ten away", {10, 0, 0}, {0, 0, 0}, {0, 0, -10}},
      {"pivot off the axis", {5, 3, 0}, {5, 7, 10}, {-5, 3, 10}},
      {"pivot at the origin", {4, 1, 2}, {4, 1, 2}, {4, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MeshSceneObject* cube = newCube();
    ManagedPhysicsObject* object = managed(c.start, cube, Static);
    object->scaleDrawable(glm::vec3(2, 2, 2));
    object->rotateAround(c.pivot, 90.0f, glm::vec3(0, 1, 0));

    expectNear(object->getPosition(), c.end);
    const btMatrix3x3& basis = object->getCollisionObject()->getWorldTransform().getBasis();
    expectNear(toGlm(basis * btVector3(1, 0, 0)), glm::vec3(0, 0, -1));

    // The drawable turned inside its scale: translation x rotation x scale.
    const glm::mat4 expected = glm::scale(
        glm::rotate(glm::translate(glm::mat4(1.0f), c.end), glm::radians(90.0f), glm::vec3(0, 1, 0)),
        glm::vec3(2, 2, 2));
    expectMatrixNear(cube->modelMatrix, expected);
    // Recomputing the drawable from the body gives the same matrix.
    object->syncDrawable();
    expectMatrixNear(cube->modelMatrix, expected);
  }
}

TEST_F(PhysicsObjectGLTest, DrawableTransformsComposeOffsetBodyRotationScale) {
  MeshSceneObject* cube = newCube();
  ManagedPhysicsObject* object = managed(glm::vec3(3, 0, 0), cube, Static);
  object->scaleDrawable(glm::vec3(2, 2, 2));
  object->rotateDrawable(90.0f, glm::vec3(0, 1, 0));
  // The offset is applied after scaling: a drop of 0.5 stays 0.5 although the cube is drawn twice
  // as large.
  object->offsetDrawable(glm::vec3(0, -0.5f, 0));
  // Local (1, 0, 0): scaled to (2, 0, 0), turned to (0, 0, -2), placed at (3, 0, -2), lowered.
  expectNear(glm::vec3(cube->modelMatrix * glm::vec4(1, 0, 0, 1)), glm::vec3(3, -0.5f, -2));
  expectNear(object->getPosition(), glm::vec3(3, 0, 0));
}

TEST_F(PhysicsObjectGLTest, AnOffsetDrawableLowersOnlyThePicture) {
  addGround(0);
  MeshSceneObject* cube = newCube();
  ManagedPhysicsObject* box = managed(glm::vec3(0, 3, 0), cube, Dynamic);
  box->offsetDrawable(glm::vec3(0, -0.5f, 0));
  frames(120);
  const float rest = box->getPosition().y;
  // The tolerance is wider than for the sphere, since Bullet pads a convex hull with a collision
  // margin.
  EXPECT_NEAR(rest, 1.0f, 0.1f) << "the body still rests on its hull";
  EXPECT_NEAR(translationOf(cube->modelMatrix).y, rest - 0.5f, 1e-3f);
}

TEST_F(PhysicsObjectGLTest, RemovedObjectsNeitherCollideNorDrawUntilAddedBack) {
  addGround(0);
  MeshSceneObject* cube = newCube();
  // The cube reaches one below its centre, so 0.99 starts it 0.01 inside the ground and contact
  // exists without any fall.
  ManagedPhysicsObject* pickup = managed(glm::vec3(0, 0.99f, 0), cube, Dynamic, nullptr, 5);
  int reports = 0;
  world->registerCollisionCallback(5, [&](SceneObject*, SceneObject*, float) {
    ++reports;
    pickup->removeFromWorld();  // collected inside the contact report
  });

  frames(3);
  // The first substep has no manifold to report yet, the second reports the contact and the
  // callback takes the cube out, and the third finds nothing left.
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(cube->visible);
  EXPECT_EQ(world->dynamicsWorld->getNumCollisionObjects(), 1);
  pickup->removeFromWorld();  // already out: the world stays as it is
  EXPECT_EQ(world->dynamicsWorld->getNumCollisionObjects(), 1);
  const float heldAt = pickup->getPosition().y;
  frames(10);
  EXPECT_EQ(reports, 1);
  EXPECT_FLOAT_EQ(pickup->getPosition().y, heldAt) << "out of the world nothing moves it";

  pickup->addToWorld();
  EXPECT_TRUE(cube->visible);
  EXPECT_EQ(world->dynamicsWorld->getNumCollisionObjects(), 2);
  // Added back, the cube needs a substep to gain a new manifold; the next one reports it and the
  // callback removes it again, so the count stops at two.
  frames(3);
  EXPECT_EQ(reports, 2) << "its contacts are back";
}

TEST_F(PhysicsObjectGLTest, AddingAnObjectThatIsAlreadyInTheWorldDoesNotAddItTwice) {
  for (int kind : {Dynamic, Static, Ghost}) {
    SCOPED_TRACE(kind);
    MeshSceneObject* cube = newCube();
    // Twenty units per kind keep the cubes, two units wide, from touching one another.
    ManagedPhysicsObject* object = managed(glm::vec3(0, 0, 20.0f * static_cast<float>(kind)), cube, kind);
    const int count = world->dynamicsWorld->getNumCollisionObjects();
    object->addToWorld();
    EXPECT_EQ(world->dynamicsWorld->getNumCollisionObjects(), count);
    object->removeFromWorld();
    EXPECT_EQ(world->dynamicsWorld->getNumCollisionObjects(), count - 1);
    EXPECT_FALSE(cube->visible);
    // Shown by hand so that a second removal which hid the drawable again would be noticed.
    cube->show();
    object->removeFromWorld();  // already out: nothing changes, not even the picture
    EXPECT_TRUE(cube->visible);
    object->addToWorld();
    EXPECT_EQ(world->dynamicsWorld->getNumCollisionObjects(), count);
  }
  frames(2);  // a world holding each object once steps and is torn down cleanly
}

// Without a substep Bullet still rewrites the motion states, from each body's interpolation
// transform. A move that changed just the world transform would be overwritten with the old place,
// and the drawable would jump back.
TEST_F(PhysicsObjectGLTest, AMovedDynamicBodyIsDrawnAtItsNewPlaceEvenInAFrameWithoutASubstep) {
  const struct {
    const char* name;
    void (*move)(PhysicsObject*);
    glm::vec3 expected;
  } cases[] = {
      {"translate", [](PhysicsObject* o) { o->translate(glm::vec3(100, 0, 40)); }, {100, 15, 40}},
      {"rotateAround",
       [](PhysicsObject* o) { o->rotateAround(glm::vec3(0, 0, 0), 180.0f, glm::vec3(0, 0, 1)); },
       {0, -15, 0}},
  };
  // Unused time carries over between rounds: the first leaves 0.004 s, the second brings it to
  // 0.008 s, still below a substep of about 0.0167 s.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MeshSceneObject* cube = newCube();
    ManagedPhysicsObject* object = managed(glm::vec3(0, 15, 0), cube, Dynamic);
    c.move(object);
    // A frame shorter than a substep: Bullet only rewrites the motion states.
    ASSERT_EQ(step(0.004f), 0);
    object->update(0.004f);
    expectNear(translationOf(cube->modelMatrix), c.expected, 1e-3f);
    btTransform drawnFrom;
    object->motionState->getWorldTransform(drawnFrom);
    expectNear(toGlm(drawnFrom.getOrigin()), c.expected, 1e-3f);
    step(kSubstep);  // and after the next substep it falls from there
    object->update(kSubstep);
    // One substep from rest falls about 0.0055, well inside the tolerance.
    expectNear(translationOf(cube->modelMatrix), c.expected, 0.05f);
    object->removeFromWorld();
  }
}

TEST_F(PhysicsObjectGLTest, ShapesOfAMeshOutliveEveryObjectThatBorrowedThem) {
  MeshSceneObject* probe = newCube();
  // The shapes belong to the mesh behind the scene object, so they have to stay valid once the
  // probe is deleted.
  btBvhTriangleMeshShape* triangles = probe->getTriangleMeshShape();
  btConvexHullShape* hull = probe->getConvexHullShape();
  delete probe;

  const struct {
    int kind;
    btCollisionShape* shape;
  } users[] = {{Static, triangles}, {Static, triangles}, {Dynamic, nullptr}, {Ghost, hull}};
  // Two users of the triangles in a row would expose an object that freed a borrowed shape. The
  // null entry falls back to the hull of its cube.
  for (const auto& u : users) {
    auto* object = new ManagedPhysicsObject(glm::vec3(0, 0, 0), newCube(), u.kind, u.shape);
    EXPECT_TRUE(object->shapeBorrowed);
    delete object;
  }
  auto* fresh =
      new ManagedPhysicsObject(glm::vec3(0, 0, 0), newCube(), Static, new btBoxShape(btVector3(1, 1, 1)));
  EXPECT_FALSE(fresh->shapeBorrowed);
  delete fresh;

  // The next race builds its street from the same shapes.
  Mesh* mesh = getMesh(physicstest::cubeModelPath());
  EXPECT_EQ(mesh->subMeshes[0]->triangleMeshShape, triangles);
  EXPECT_EQ(mesh->subMeshes[0]->convexHullShape, hull);
  managed(glm::vec3(0, 0, 0), newCube(), Static, triangles);
  // Equal addresses alone would not show that the shape is still usable, so a ball is dropped on
  // it.
  ManagedPhysicsObject* ball = managed(glm::vec3(0, 4, 0), nullptr, Dynamic);
  frames(90);
  EXPECT_NEAR(ball->getPosition().y, 2.0f, 0.1f) << "lands on the triangles of the cube's top";
}

}  // namespace
