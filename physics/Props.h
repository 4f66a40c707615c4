#pragma once
// Ready-made physics objects that the track scatters over the road and that the fan is built
// from: a tumbling ape and three kinds of box. Each constructor only picks the model, the
// shader, the colour or texture, the collision shape and the kind; behaviour is that of
// ManagedPhysicsObject, so the race's collision rules recognise them by a dynamic cast to it and
// by the type tag their creator sets (typeTag stays 0 here). Every prop enters
// currentPhysicsWorld when built, so that must be set.
#include <glm/glm.hpp>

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
