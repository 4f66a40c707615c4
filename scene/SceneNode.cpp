/*
 * Moves, updates, draws and destroys a tree of objects. A move rebuilds the node's matrix and at
 * once pushes the change down to the physics objects below it, while plain objects and child nodes
 * pick it up at the next draw. During draw each child's matrix temporarily holds the product of
 * its ancestors' matrices and its own. getWorldMatrix climbs the parent pointers instead, so
 * calling it inside a draw would count the ancestors twice.
 */
#include "scene/SceneNode.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "base/Units.h"
#include "physics/PhysicsObject.h"

namespace {

template <typename T>
bool eraseFirst(std::vector<T*>& list, T* item) {
  auto found = std::find(list.begin(), list.end(), item);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

// Draws `object` in `pass` with `nodeMatrix` composed onto its own matrix, then restores it.
void drawComposed(const glm::mat4& nodeMatrix, tavo::Scene::SceneObject* object, const RenderPass& pass) {
  // draw takes no matrix, so the composed one is passed through the object itself. Without the
  // restore, the node's matrix would pile up with every draw.
  const glm::mat4 saved = object->modelMatrix;
  object->modelMatrix = nodeMatrix * saved;
  object->draw(pass);
  object->modelMatrix = saved;
}

}  // namespace

// translationPart and rotationPart start as identity whatever is passed here, so the first
// translate or rotate replaces any other starting matrix.
SceneNode::SceneNode(const glm::mat4& modelMatrix) : SceneObject(modelMatrix) {}

// Inside a destructor the virtual call resolves to SceneNode's own version, even for a derived
// node.
SceneNode::~SceneNode() { deleteChildren(); }

void SceneNode::update(float deltaTime) {
  // These loops walk the live lists, so an update must not add to or remove from the list being
  // walked.
  for (tavo::Scene::SceneObject* object : objects) object->update(deltaTime);
  for (PhysicsObject* object : physicsObjects) object->update(deltaTime);
  for (SceneNode* node : childNodes) node->update(deltaTime);
}

void SceneNode::draw(const RenderPass& pass) {
  for (tavo::Scene::SceneObject* object : objects) drawComposed(modelMatrix, object, pass);
  // Already in world coordinates: composing the node's matrix would apply its move twice.
  for (PhysicsObject* object : physicsObjects) object->draw(pass);
  for (SceneNode* node : childNodes) drawComposed(modelMatrix, node, pass);
}

void SceneNode::translate(glm::vec3 offset) {
  translationPart = translationPart * glm::translate(glm::mat4(1.0f), offset);
  modelMatrix = translationPart * rotationPart;
  translateDescendantPhysics(offset);
}

void SceneNode::rotate(float angleDegrees, glm::vec3 axis) {
  // Column 3 is the node's world origin, which the turn leaves in place. With the pivot at (5, 16,
  // 30), 90 degrees about z takes a body from (9, 16, 30) to (5, 20, 30).
  const glm::vec3 pivot = glm::vec3(getWorldMatrix()[3]);
  rotationPart = glm::rotate(glm::mat4(1.0f), angleDegrees * kDegreesToRadians, axis) * rotationPart;
  modelMatrix = translationPart * rotationPart;
  rotateDescendantPhysics(pivot, angleDegrees, axis);
}

void SceneNode::translateDescendantPhysics(glm::vec3 offset) {
  for (PhysicsObject* object : physicsObjects) object->translate(offset);
  for (SceneNode* node : childNodes) node->translateDescendantPhysics(offset);
}

void SceneNode::rotateDescendantPhysics(glm::vec3 pivot, float angleDegrees, glm::vec3 axis) {
  for (PhysicsObject* object : physicsObjects) object->rotateAround(pivot, angleDegrees, axis);
  for (SceneNode* node : childNodes) node->rotateDescendantPhysics(pivot, angleDegrees, axis);
}

// Does not take the node out of an earlier parent's list; remove it there first, or both parents
// will delete it.
void SceneNode::addChildNode(SceneNode* node) {
  node->parent = this;
  childNodes.push_back(node);
}

// Moves the node made earlier are not applied to the object, so add it before moving the node or
// place it in world coordinates.
void SceneNode::addPhysicsObject(PhysicsObject* object) { physicsObjects.push_back(object); }

void SceneNode::addObject(tavo::Scene::SceneObject* object) { objects.push_back(object); }

void SceneNode::removeChildNode(SceneNode* node) { eraseFirst(childNodes, node); }

void SceneNode::removePhysicsObject(PhysicsObject* object) { eraseFirst(physicsObjects, object); }

void SceneNode::removeObject(tavo::Scene::SceneObject* object) { eraseFirst(objects, object); }

void SceneNode::deleteChildNode(SceneNode* node) {
  if (eraseFirst(childNodes, node)) delete node;
}

void SceneNode::deletePhysicsObject(PhysicsObject* object) {
  if (eraseFirst(physicsObjects, object)) delete object;
}

void SceneNode::deleteObject(tavo::Scene::SceneObject* object) {
  if (eraseFirst(objects, object)) delete object;
}

// The caller must now destroy the members, since the destructor no longer reaches them.
void SceneNode::clearChildren() {
  objects.clear();
  physicsObjects.clear();
  childNodes.clear();
}

void SceneNode::deleteChildren() {
  // Take the lists first so a destructor that looks back at this node finds them empty.
  std::vector<tavo::Scene::SceneObject*> oldObjects;
  std::vector<PhysicsObject*> oldPhysics;
  std::vector<SceneNode*> oldNodes;
  oldObjects.swap(objects);
  oldPhysics.swap(physicsObjects);
  oldNodes.swap(childNodes);
  for (tavo::Scene::SceneObject* object : oldObjects) delete object;
  for (PhysicsObject* object : oldPhysics) delete object;
  for (SceneNode* node : oldNodes) delete node;
}

std::vector<tavo::Scene::SceneObject*> SceneNode::getAllChildren() {
  std::vector<tavo::Scene::SceneObject*> all(objects);
  all.insert(all.end(), physicsObjects.begin(), physicsObjects.end());
  all.insert(all.end(), childNodes.begin(), childNodes.end());
  return all;
}

std::vector<tavo::Scene::SceneObject*>& SceneNode::getObjects() { return objects; }

std::vector<PhysicsObject*>& SceneNode::getPhysicsObjects() { return physicsObjects; }

// This is the live list: a node pushed here directly gets no parent, which addChildNode would set.
std::vector<SceneNode*>& SceneNode::getChildNodes() { return childNodes; }

glm::mat4 SceneNode::getWorldMatrix() {
  return parent != nullptr ? parent->getWorldMatrix() * modelMatrix : modelMatrix;
}
