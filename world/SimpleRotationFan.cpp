/*
 * Makes each row of the table a tagged body of this node, so turning the node swings the blades
 * together as one fan.
 */
#include "world/SimpleRotationFan.h"

#include "base/TypeTag.h"
#include "physics/Props.h"

namespace {

struct Blade {
  glm::vec3 position;
  glm::vec3 halfExtents;
  float turnDegrees;  // turned right after construction about turnAxis, when not 0
  glm::vec3 turnAxis;
};

// Half extents are given before the turn: the third bar, 10 long in x, lies along z after its 90
// degrees about y.
const Blade kBlades[] = {
    {{0.0f, -4.0f, 0.0f}, {2.0f, 4.0f, 0.5f}, 0.0f, {0.0f, 0.0f, 1.0f}},
    {{4.0f, 0.0f, 0.0f}, {4.0f, 2.0f, 0.5f}, 0.0f, {0.0f, 0.0f, 1.0f}},
    {{10.0f, 0.0f, 0.0f}, {5.0f, 0.5f, 0.5f}, 90.0f, {0.0f, 1.0f, 0.0f}},
    {{0.0f, -10.0f, 0.0f}, {5.0f, 0.5f, 0.5f}, 90.0f, {1.0f, 0.0f, 0.0f}},
};

const glm::vec3 kGreen(0.0f, 1.0f, 0.0f);

}  // namespace

SimpleRotationFan::SimpleRotationFan() : SceneNode(glm::mat4(1.0f)) {
  for (const Blade& b : kBlades) {
    auto* blade = new SimpleCube(b.position, b.halfExtents, kGreen);
    if (b.turnDegrees != 0.0f) blade->rotate(b.turnDegrees, b.turnAxis);
    blade->setTypeTag(TypeTag::FanBlade);
    addPhysicsObject(blade);
  }
}

SimpleRotationFan::~SimpleRotationFan() = default;

void SimpleRotationFan::update(float deltaTime) {
  // Scaled by time, so half a second turns 45 degrees at any frame rate.
  rotate(deltaTime * 90.0f, glm::vec3(0.0f, 0.0f, 1.0f));
  SceneNode::update(deltaTime);
}
