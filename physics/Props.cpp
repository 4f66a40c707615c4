#include "physics/Props.h"

#include <cstdlib>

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
    : TexturedMeshSceneObject("Geometry/field_t1.obj", glm::mat4(1.0f), kVertexShader, kTexturedFragmentShader,
                              "Textures/affe_tex.png") {}

void TextureAffe::update(float deltaTime) { rotate(deltaTime * 30.0f, glm::vec3(0.0f, 1.0f, 0.0f)); }

void TextureAffe::draw(const RenderPass& pass) { TexturedMeshSceneObject::draw(pass); }

PhysicsApe::PhysicsApe(glm::vec3 position) : ManagedPhysicsObject(position, new TextureAffe(), Dynamic, nullptr) {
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
    : ManagedPhysicsObject(position,
                           new tavo::Scene::TexturedMeshSceneObject("Geometry/test1.obj", glm::mat4(1.0f), kVertexShader,
                                                                    kTexturedFragmentShader, "Textures/test1_tex.png"),
                           Ghost, newBox(halfExtents)) {
  scaleDrawable(halfExtents);
}
