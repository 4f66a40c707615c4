#include "physics/Props.h"

#include <cstdlib>

#include "base/Sound.h"
#include "base/TypeTag.h"

namespace {

const char* const kVertexShader = "Shader/vbo_vao.vert";
const char* const kTexturedFragmentShader = "Shader/vbo_vao.frag";
const char* const kColouredFragmentShader = "Shader/colorShader.frag";

btBoxShape* newBox(glm::vec3 halfExtents) {
  return new btBoxShape(btVector3(halfExtents.x, halfExtents.y, halfExtents.z));
}

// The cube model spans -1..1 on every axis, so scaling it by the half extents covers the box.
tavo::Scene::ColoredMeshSceneObject* newColouredCube(glm::vec3 colour) {
  return new tavo::Scene::ColoredMeshSceneObject("Geometry/cube.obj", glm::mat4(1.0f), kVertexShader,
                                                 kColouredFragmentShader, colour.r, colour.g, colour.b, 1.0f);
}

}  // namespace

TextureAffe::TextureAffe()
    : TexturedMeshSceneObject("Geometry/field_t1.obj", glm::mat4(1.0f), kVertexShader,
                              kTexturedFragmentShader, "Textures/affe_tex.png") {}

void TextureAffe::update(float deltaTime) { rotate(deltaTime * 30.0f, glm::vec3(0.0f, 1.0f, 0.0f)); }

void TextureAffe::draw(const RenderPass& pass) { TexturedMeshSceneObject::draw(pass); }

PhysicsApe::PhysicsApe(glm::vec3 position)
    : ManagedPhysicsObject(position, new TextureAffe(), Dynamic, nullptr) {
  // This draw moves the unseeded sequence that the next endless track's seed is drawn from.
  // The figure is drawn at its model's size: the factor is not applied.
  static_cast<void>(std::rand());
}

SimpleCube::SimpleCube(glm::vec3 position, glm::vec3 halfExtents, glm::vec3 colour)
    : ManagedPhysicsObject(position, newColouredCube(colour), Static, newBox(halfExtents)) {
  scaleDrawable(halfExtents);
}

ColoredCube::ColoredCube(glm::vec3 position, glm::vec3 halfExtents, glm::vec3 colour, int kind)
    : ManagedPhysicsObject(position, newColouredCube(colour), kind, newBox(halfExtents)) {
  scaleDrawable(halfExtents);
}

TexturedCube::TexturedCube(glm::vec3 position, glm::vec3 halfExtents)
    : ManagedPhysicsObject(
          position,
          new tavo::Scene::TexturedMeshSceneObject("Geometry/test1.obj", glm::mat4(1.0f), kVertexShader,
                                                   kTexturedFragmentShader, "Textures/test1_tex.png"),
          Ghost, newBox(halfExtents)) {
  scaleDrawable(halfExtents);
}

namespace {

ManagedPhysicsObject* makeApe() { return new PhysicsApe(glm::vec3(0.0f, 15.0f, 0.0f)); }
tavo::Scene::SceneObject* apeFigure() { return new TextureAffe(); }

ManagedPhysicsObject* makeHealthCube() {
  return new TexturedCube(glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(2.0f));
}

ManagedPhysicsObject* makeBoostCube() {
  return new ColoredCube(glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(2.0f), glm::vec3(1.0f), Ghost);
}

// A red plank tilted by 3 degrees: the vehicle drives up it and jumps.
ManagedPhysicsObject* makeRampPlank() {
  auto* plank =
      new ColoredCube(glm::vec3(0.0f), glm::vec3(20.0f, 1.0f, 30.0f), glm::vec3(1.0f, 0.0f, 0.0f), Static);
  plank->rotate(-3.0f, glm::vec3(1.0f, 0.0f, 0.0f));
  plank->offsetDrawable(glm::vec3(0.0f, -1.0f, 0.0f));
  return plank;
}

}  // namespace

const std::vector<PropKind>& propKinds() {
  // clang-format off
  static const std::vector<PropKind> kinds = {
      // tag, name, make, warm-up figure, draws, ramp only, sound, health, boost, removed, driving,
      // footprint
      {TypeTag::Ape, "ape", makeApe, apeFigure, 2, false, HitEffect, -1.0f, 0.0f, false, PropDriving::PassBy,
       {4.0f, 4.0f}},
      {TypeTag::HealthCube, "health cube", makeHealthCube, nullptr, 1, false, PowerUpEffect, 10.0f, 0.0f, true,
       PropDriving::TakeIt, {2.0f, 2.0f}},
      {TypeTag::BoostCube, "boost cube", makeBoostCube, nullptr, 1, false, BoostUpEffect, 0.0f, 10.0f, true,
       PropDriving::TakeIt, {2.0f, 2.0f}},
      {TypeTag::FanBlade, "fan blade", nullptr, nullptr, 0, false, HitEffect, -25.0f, 0.0f, true,
       PropDriving::Ignore, {0.0f, 0.0f}},
      // The plank shares the street's tag, so the race never hears of its contacts.
      {TypeTag::RampPlank, "ramp plank", makeRampPlank, nullptr, 1, true, 0, 0.0f, 0.0f, false, PropDriving::PassBy,
       {20.0f, 30.0f}},
  };
  // clang-format on
  return kinds;
}

const PropKind* propKind(int typeTag) {
  for (const PropKind& kind : propKinds())
    if (kind.typeTag == typeTag) return &kind;
  return nullptr;
}
