#pragma once
// A scene-graph node: owns and drives other objects. Plain objects and child nodes live in the
// node's frame and are composed with its matrix at draw time; physics objects live in world
// coordinates (their bodies are simulated there) and are moved explicitly when the node moves.
#include <glm/glm.hpp>
#include <vector>

#include "render/SceneObject.h"

class PhysicsObject;

class SceneNode : public tavo::Scene::SceneObject {
 public:
  // The game always passes the identity.
  explicit SceneNode(const glm::mat4& modelMatrix);
  // Destroys the whole subtree: plain objects, then physics objects, then child nodes.
  ~SceneNode() override;

  // Objects, then physics objects, then child nodes, each list in order.
  void update(float deltaTime) override;
  // Same order, each in `pass`; plain objects and child nodes are drawn with this node's matrix
  // composed onto theirs, and every matrix is put back afterwards.
  using tavo::Scene::SceneObject::draw;
  void draw(const RenderPass& pass) override;
  // Rebuilds the model matrix from its translation and rotation parts and carries the offset to
  // the physics objects of this node and of every descendant.
  void translate(glm::vec3 offset) override;
  // Turns about the node's world position (parents included), composed on the left, and turns the
  // physics objects of this node and of every descendant about that same pivot.
  void rotate(float angleDegrees, glm::vec3 axis) override;

  virtual void addChildNode(SceneNode* node);
  virtual void addPhysicsObject(PhysicsObject* object);
  virtual void addObject(tavo::Scene::SceneObject* object);
  // Take the first occurrence out of its list without destroying it; nothing when absent.
  virtual void removeChildNode(SceneNode* node);
  virtual void removePhysicsObject(PhysicsObject* object);
  virtual void removeObject(tavo::Scene::SceneObject* object);
  // Take the first occurrence out of its list and destroy it; nothing when absent.
  virtual void deleteChildNode(SceneNode* node);
  virtual void deletePhysicsObject(PhysicsObject* object);
  virtual void deleteObject(tavo::Scene::SceneObject* object);
  // Empties the three lists without destroying anything.
  virtual void clearChildren();
  // Destroys every member (objects, physics objects, child nodes) and empties the lists.
  virtual void deleteChildren();
  // A new list: objects, then physics objects, then child nodes.
  virtual std::vector<tavo::Scene::SceneObject*> getAllChildren();
  virtual std::vector<tavo::Scene::SceneObject*>& getObjects();
  virtual std::vector<PhysicsObject*>& getPhysicsObjects();
  virtual std::vector<SceneNode*>& getChildNodes();

  // The parent's world matrix times this node's model matrix; the model matrix for a root.
  glm::mat4 getWorldMatrix();

  glm::mat4 translationPart{1.0f};
  glm::mat4 rotationPart{1.0f};
  std::vector<tavo::Scene::SceneObject*> objects;
  std::vector<PhysicsObject*> physicsObjects;
  std::vector<SceneNode*> childNodes;
  // Set when added as a child node; not cleared on removal.
  SceneNode* parent = nullptr;

 private:
  void translateDescendantPhysics(glm::vec3 offset);
  void rotateDescendantPhysics(glm::vec3 pivot, float angleDegrees, glm::vec3 axis);
};
