#include "world/RaceRoot.h"

#include <glm/gtc/matrix_transform.hpp>

#include "scene/SceneNode.h"

SceneNode* makeRaceRoot() {
  auto* root = new SceneNode(glm::mat4(1.0f));
  // Kept in the rotation part, so translating the root (the debug keys) rebuilds the model
  // matrix with the mirror still in it.
  root->rotationPart = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, -1.0f, 1.0f));
  root->modelMatrix = root->translationPart * root->rotationPart;
  return root;
}
