/*
 * Keeps an object's whole placement in one matrix that each move, turn or scaling multiplies into,
 * so the order of calls shapes the result.
 */
#include "render/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include "base/Units.h"
#include "render/RenderPass.h"

namespace tavo {
namespace Scene {

SceneObject::SceneObject(const glm::mat4& modelMatrix) : modelMatrix(modelMatrix) {}

SceneObject::~SceneObject() = default;

void SceneObject::update(float) {}

void SceneObject::draw(const RenderPass&) {}

void SceneObject::draw() { draw(describeCurrentPass()); }

glm::vec3 SceneObject::getPosition() { return glm::vec3(modelMatrix * glm::vec4(0, 0, 0, 1)); }

// With a scale of 2 already applied, an offset of (1, 0, 0) still moves the origin by 1;
// multiplied from the right it would move it by 2.
void SceneObject::translate(glm::vec3 offset) {
  modelMatrix = glm::translate(glm::mat4(1.0f), offset) * modelMatrix;
}

void SceneObject::rotate(float angleDegrees, glm::vec3 axis) {
  modelMatrix = modelMatrix * glm::rotate(glm::mat4(1.0f), angleDegrees * kDegreesToRadians, axis);
}

void SceneObject::scale(glm::vec3 factors) {
  modelMatrix = modelMatrix * glm::scale(glm::mat4(1.0f), factors);
}

void SceneObject::setTypeTag(int tag) { typeTag = tag; }

int SceneObject::getTypeTag() { return typeTag; }

}  // namespace Scene
}  // namespace tavo
