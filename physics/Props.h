#pragma once
// Ready-made physics objects that the track scatters over the road and that the fan is built
// from: a tumbling ape and three kinds of box. Each constructor only picks the model, the
// shader, the colour or texture, the collision shape and the kind; behaviour is that of
// ManagedPhysicsObject, so the race's collision rules recognise them by a dynamic cast to it and
// by the type tag their creator sets (typeTag stays 0 here). Every prop enters
// currentPhysicsWorld when built, so that must be set.
#include <glm/glm.hpp>
#include <vector>

#include "physics/PhysicsObject.h"
#include "render/MeshSceneObject.h"

// The ape figure: "Geometry/field_t1.obj" textured with "Textures/affe_tex.png".
class TextureAffe : public tavo::Scene::TexturedMeshSceneObject {
 public:
  TextureAffe();

  // Spins by deltaTime x 30 degrees about y. Inside a PhysicsApe this is never called: the
  // figure tumbles with its body instead.
  void update(float deltaTime) override;
  using tavo::Scene::TexturedMeshSceneObject::draw;
  void draw(const RenderPass& pass) override;
};

// A dynamic ape of mass 150 that collides as its model's convex hull, which it borrows from the
// mesh (every ape shares one hull). Its constructor draws one value from rand(): that draw moves
// the sequence an endless race's next seed comes from, never the track being built (the track
// generator draws from its own engine).
class PhysicsApe : public ManagedPhysicsObject {
 public:
  explicit PhysicsApe(glm::vec3 position);
};

// A static box with a coloured cube drawable covering it.
class SimpleCube : public ManagedPhysicsObject {
 public:
  SimpleCube(glm::vec3 position, glm::vec3 halfExtents, glm::vec3 colour);
};

// A box of the given kind with a coloured cube drawable covering it.
class ColoredCube : public ManagedPhysicsObject {
 public:
  ColoredCube(glm::vec3 position, glm::vec3 halfExtents, glm::vec3 colour, int kind);
};

// A ghost box (passed through, but reported by the contact reports with impulse 0) with a
// textured cube drawable covering it.
class TexturedCube : public ManagedPhysicsObject {
 public:
  TexturedCube(glm::vec3 position, glm::vec3 halfExtents);
};

// What the autopilot does about a kind on the road: nothing, steer round it, or steer onto it.
enum class PropDriving { Ignore, PassBy, TakeIt };

// One kind of thing on the track that the vehicle can touch: how it is built and how often the
// track places it, what touching it does in the race, and how the autopilot treats it. The track
// generator (createObstacle), the race rules, the cache warm-up and the autopilot all read the
// rows of propKinds(); a new kind is one row there plus the code of whatever new effect it has.
struct PropKind {
  int typeTag;
  const char* name;
  // Builds one, untagged, where it stands in its obstacle node; null for a kind a larger prop
  // builds itself (the fan builds its blades).
  ManagedPhysicsObject* (*make)();
  // What the warm-up builds in place of `make` when building one has a side effect to avoid (the
  // ape draws from rand()): its figure alone; null when `make` is fine for the warm-up.
  tavo::Scene::SceneObject* (*warmUpFigure)();
  // Slots of the obstacle draw it takes; 0 when the generator never places it on its own.
  int obstacleDraws;
  // Placed only where a ramp fits (straights along +z); such rows come last in the table, so that
  // the draw without them takes the other rows' slots alone.
  bool onlyWhereRampFits;
  // The effect played on contact (a SoundId), or 0 for none.
  int sound;
  // Added to the race's health and boost on every reported contact; a gain is capped at 100.
  float healthChange;
  float boostChange;
  // Taken out of the world (and hidden) by its first contact.
  bool removedOnContact;
  PropDriving driving;
  // Half its size across and along the road, in metres, for the autopilot.
  glm::vec2 footprint;
};

// The kinds, in the order of the obstacle draw's slots.
const std::vector<PropKind>& propKinds();
// The row of `typeTag`, or null when no kind has that tag.
const PropKind* propKind(int typeTag);
