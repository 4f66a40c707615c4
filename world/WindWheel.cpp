#include "world/WindWheel.h"

#include "physics/PhysicsObject.h"
#include "render/MeshSceneObject.h"

namespace {

tavo::Scene::TexturedMeshSceneObject* newWhiteMesh(const char* model) {
  return new tavo::Scene::TexturedMeshSceneObject(model, glm::mat4(1.0f), "Shader/vbo_vao.vert",
                                                  "Shader/vbo_vao.frag", "Textures/white.jpg");
}

}  // namespace

WindWheel::WindWheel() : SceneNode(glm::mat4(1.0f)), rotor(new SceneNode(glm::mat4(1.0f))) {
  auto* pole = new ManagedPhysicsObject(glm::vec3(0.0f), newWhiteMesh("Geometry/wind_wheel.obj"), Static,
                                        new btCylinderShape(btVector3(2.0f, 80.0f, 2.0f)));
  pole->scaleDrawable(glm::vec3(4.0f));
  addPhysicsObject(pole);

  // Local turns on each blade's own axes: the first lays the blade's spin axis onto -x, the
  // second spaces the three blades 120 degrees apart about it.
  for (int k = 0; k < 3; ++k) {
    auto* blade = newWhiteMesh("Geometry/wind_wheel_teil.obj");
    blade->rotate(90.0f, glm::vec3(0.0f, 0.0f, 1.0f));
    if (k > 0) blade->rotate(120.0f * static_cast<float>(k), glm::vec3(0.0f, 1.0f, 0.0f));
    blade->scale(glm::vec3(4.0f));
    rotor->addObject(blade);
  }

  rotor->translate(glm::vec3(3.0f, -80.0f, 0.0f));
  addChildNode(rotor);
  rotate(90.0f, glm::vec3(0.0f, 1.0f, 0.0f));
}

WindWheel::~WindWheel() = default;

void WindWheel::update(float deltaTime) {
  rotor->rotate(deltaTime * -90.0f, glm::vec3(1.0f, 0.0f, 0.0f));
  SceneNode::update(deltaTime);
}
