#include "physics/Vehicle.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "base/Controls.h"
#include "base/Input.h"
#include "base/TypeTag.h"
#include "render/Camera.h"
#include "render/MeshSceneObject.h"

namespace {

constexpr float kChassisMass = 2000.0f;
const btVector3 kChassisHalfExtents(2.5f, 0.5f, 5.0f);
const btVector3 kBoxInCompound(0.0f, 1.0f, 0.0f);
const btVector3 kStart(0.0f, 5.0f, 0.0f);

const btVector3 kWheelDirection(0.0f, -1.0f, 0.0f);
const btVector3 kWheelAxle(-1.0f, 0.0f, 0.0f);
constexpr float kSuspensionRestLength = 0.6f;
constexpr float kWheelRadius = 0.5f;
const struct {
  btVector3 connection;
  bool front;
} kWheels[4] = {
    {btVector3(0.91f, 1.2f, 1.5f), true},
    {btVector3(-0.91f, 1.2f, 1.5f), true},
    {btVector3(-0.91f, 1.2f, -1.5f), false},
    {btVector3(0.91f, 1.2f, -1.5f), false},
};

constexpr float kBrakeForce = 500.0f;
constexpr float kRadiansToDegrees = 57.29578f;

// How far the swept chassis box stays inside the real one on every side, so that the box
// resting on the road never starts its sweep overlapping the road.
constexpr float kSweepInset = 0.2f;

// Finds the first static, solid body that the swept chassis box runs into, ignoring the chassis
// itself and bodies it only touches or moves away from.
class StaticHitCallback : public btCollisionWorld::ClosestConvexResultCallback {
 public:
  StaticHitCallback(const btCollisionObject* chassis, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), chassis_(chassis) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (other == chassis_ || !other->isStaticObject() || !other->hasContactResponse()) return false;
    return ClosestConvexResultCallback::needsCollision(proxy);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    if (result.m_hitNormalLocal.dot(m_convexToWorld - m_convexFromWorld) >= 0.0f) return 1.0f;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
  }

 private:
  const btCollisionObject* chassis_;
};

// The vehicle action with continuous collision for the chassis. Bullet's own continuous
// collision detection (motion threshold and swept sphere) only works on convex shapes and
// leaves the compound chassis alone, so at a few thousand km/h the chassis would skip through
// walls between two substeps. Here every substep first sweeps the chassis box along the motion
// the substep just integrated and, when that motion ran into a static body, moves the chassis
// back to where it touched it, as Bullet does for convex bodies; the contact that follows
// stops it. Then the wheels are updated as usual.
class SweptRaycastVehicle : public btRaycastVehicle {
 public:
  SweptRaycastVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, btVehicleRaycaster* raycaster,
                      const btBoxShape& chassisBox, const btVector3& boxOffset)
      : btRaycastVehicle(tuning, chassis, raycaster),
        sweptBox_(chassisBox.getHalfExtentsWithMargin() - btVector3(kSweepInset, kSweepInset, kSweepInset)),
        boxOffset_(btQuaternion::getIdentity(), boxOffset),
        motionThreshold_(
            chassisBox.getHalfExtentsWithMargin()[chassisBox.getHalfExtentsWithMargin().minAxis()]) {}

  void updateAction(btCollisionWorld* world, btScalar step) override {
    stopAtStaticBodies(world, step);
    btRaycastVehicle::updateAction(world, step);
  }

 private:
  void stopAtStaticBodies(btCollisionWorld* world, btScalar step) {
    btRigidBody* chassis = getRigidBody();
    // The velocity is the one the substep just integrated with: nothing changes it between the
    // integration and the actions.
    const btVector3 motion = chassis->getLinearVelocity() * step;
    if (motion.length() < motionThreshold_) return;
    const btTransform now = chassis->getWorldTransform();
    btTransform before = now;
    before.setOrigin(now.getOrigin() - motion);
    const btTransform from = before * boxOffset_;
    const btTransform to = now * boxOffset_;
    StaticHitCallback hit(chassis, from.getOrigin(), to.getOrigin());
    world->convexSweepTest(&sweptBox_, from, to, hit);
    if (!hit.hasHit() || hit.m_closestHitFraction >= 1.0f) return;
    btTransform stopped = now;
    stopped.setOrigin(before.getOrigin() + motion * hit.m_closestHitFraction);
    chassis->proceedToTransform(stopped);
  }

  btBoxShape sweptBox_;
  btTransform boxOffset_;
  // Below this motion per substep (the chassis box's smallest half extent) the discrete contacts
  // alone keep the chassis out of every wall.
  btScalar motionThreshold_;
};

}  // namespace

Vehicle::Vehicle(btDiscreteDynamicsWorld* dynamicsWorld)
    : tavo::Scene::SceneObject(glm::mat4(1.0f)), dynamicsWorld(dynamicsWorld) {
  setTypeTag(TypeTag::Vehicle);
  drawable =
      new tavo::Scene::ColoredMeshSceneObject("Geometry/ship4.obj", glm::mat4(1.0f), "Shader/vbo_vao.vert",
                                              "Shader/colorShader.frag", 0.5f, 0.5f, 0.5f, 1.0f);

  chassisBox = new btBoxShape(kChassisHalfExtents);
  chassisShape = new btCompoundShape(true);
  chassisShape->addChildShape(btTransform(btQuaternion::getIdentity(), kBoxInCompound), chassisBox);

  motionState = new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), kStart));

  btVector3 inertia(0.0f, 0.0f, 0.0f);
  chassisShape->calculateLocalInertia(kChassisMass, inertia);
  chassisBody = new btRigidBody(kChassisMass, motionState, chassisShape, inertia);
  chassisBody->setUserPointer(static_cast<tavo::Scene::SceneObject*>(this));
  dynamicsWorld->addRigidBody(chassisBody);

  raycaster = new btDefaultVehicleRaycaster(dynamicsWorld);
  const btRaycastVehicle::btVehicleTuning tuning;
  raycastVehicle = new SweptRaycastVehicle(tuning, chassisBody, raycaster, *chassisBox, kBoxInCompound);

  chassisBody->setActivationState(DISABLE_DEACTIVATION);
  dynamicsWorld->addVehicle(raycastVehicle);
  raycastVehicle->setCoordinateSystem(0, 1, 2);

  for (const auto& wheel : kWheels)
    raycastVehicle->addWheel(wheel.connection, kWheelDirection, kWheelAxle, kSuspensionRestLength,
                             kWheelRadius, tuning, wheel.front);

  for (int i = 0; i < raycastVehicle->getNumWheels(); ++i) {
    btWheelInfo& wheel = raycastVehicle->getWheelInfo(i);
    wheel.m_suspensionStiffness = 1.0f;
    wheel.m_wheelsDampingRelaxation = 0.1f;
    wheel.m_wheelsDampingCompression = 4.4f;
    wheel.m_frictionSlip = 1000.0f;
    wheel.m_rollInfluence = 0.1f;
  }

  boostParticles = nullptr;
}

Vehicle::~Vehicle() {
  // The world would otherwise keep stepping an action and a body that no longer exist.
  dynamicsWorld->removeVehicle(raycastVehicle);
  dynamicsWorld->removeRigidBody(chassisBody);
  delete raycastVehicle;
  delete motionState;
  delete chassisBox;
  delete chassisShape;
  delete chassisBody;
  delete raycaster;
  delete drawable;
}

void Vehicle::update(float deltaTime) {
  // Engine: all four wheels drive; the boost drives them even while Down brakes.
  for (int i = 0; i < 4; ++i) raycastVehicle->applyEngineForce(0.0f, i);
  if (actionDown(Action::Accelerate))
    for (int i = 0; i < 4; ++i) raycastVehicle->applyEngineForce(maxEngineForce, i);
  if (boostActive)
    for (int i = 0; i < 4; ++i) raycastVehicle->applyEngineForce(boostEngineForce, i);

  // The steering rate falls linearly from its base at 10 km/h to almost nothing at 1900 km/h.
  float rate = steeringRate;
  const float speed = raycastVehicle->getCurrentSpeedKmHour();
  if (speed > 10.0f) rate = steeringRate * (1.0f - (speed - 10.0f) / 1890.0f);
  if (speed > 1900.0f) rate = 0.0000001f;
  // The player's sensitivity scales how fast the steering moves toward its limits, not the limits.
  rate *= static_cast<float>(controls().steeringSensitivity) / 100.0f;

  for (int i = 0; i < 4; ++i) raycastVehicle->setBrake(0.0f, i);
  if (actionDown(Action::Brake))
    for (int i = 0; i < 4; ++i) raycastVehicle->setBrake(kBrakeForce, i);

  // Steering. The limits are tested against the value the frame started with, before the
  // increment, so a frame may end slightly beyond them.
  const float start = steering;
  const bool left = actionDown(Action::SteerLeft);
  const bool right = actionDown(Action::SteerRight);
  if (!((start >= maxSteering && left) || (start <= minSteering && right))) {
    const float keep = 1.0f - std::min(8.0f * deltaTime, 1.0f);
    steering = start * keep;
    applyToFrontWheels();
    if (left) {
      if (start < maxSteering) steering = start + rate * deltaTime;
      if (steering < 0.0f) steering *= keep;
      applyToFrontWheels();
    }
    if (right) {  // last, so it wins when both are held
      if (start > minSteering) steering = start - rate * deltaTime;
      if (steering > 0.0f) steering *= keep;
      applyToFrontWheels();
    }
  }

  btTransform chassis;
  motionState->getWorldTransform(chassis);
  glm::mat4 chassisAt(1.0f);
  chassis.getOpenGLMatrix(glm::value_ptr(chassisAt));
  drawable->modelMatrix = chassisAt;
  drawable->rotate(180.0f, glm::vec3(0.0f, 1.0f, 0.0f));

  Camera* camera = activeCamera;
  if (boostParticles != nullptr && camera != nullptr) {
    // 6.5 units back along the camera's view, as the camera stood after the previous frame.
    const glm::mat4& m = camera->worldMatrix;
    const glm::vec3 forward =
        glm::normalize(glm::vec3(m * glm::vec4(0, 0, -1, 1)) - glm::vec3(m * glm::vec4(0, 0, 0, 1)));
    boostParticles->modelMatrix = chassisAt;
    boostParticles->translate(-6.5f * forward);
    boostParticles->rotate(270.0f, glm::vec3(1.0f, 0.0f, 0.0f));
    boostParticles->scale(glm::vec3(0.12f));
  }

  const bool following = cameraMode == CloseCamera || cameraMode == ChaseCamera;
  if (following && camera != nullptr) {
    btQuaternion turn = chassis.getRotation();
    if (levelHorizon) {
      // The heading of the chassis' forward axis over the ground; straight up or down keeps the
      // last heading's turn as it is.
      const btVector3 forward = chassis.getBasis().getColumn(2);
      if (forward.x() * forward.x() + forward.z() * forward.z() > 1e-6f)
        turn = btQuaternion(btVector3(0, 1, 0), std::atan2(forward.x(), forward.z()));
    }
    const btVector3 axisBullet = turn.getAxis();
    const glm::vec3 axis(axisBullet.x(), axisBullet.y(), axisBullet.z());
    const float angle = turn.getAngle() * kRadiansToDegrees;
    const btVector3& origin = chassis.getOrigin();

    camera->resetRotation();
    camera->rotate(angle, axis);
    camera->rotate(180.0f, glm::vec3(0.0f, 0.0f, 1.0f));
    camera->rotate(180.0f, glm::vec3(0.0f, 1.0f, 0.0f));
    camera->resetTranslation();
    camera->translate(glm::vec3(origin.x(), origin.y(), origin.z()));
    // Through the two half turns this lies above and behind the chassis.
    const glm::vec3 offset =
        cameraMode == ChaseCamera ? glm::vec3(0.0f, -4.0f, 10.0f) : glm::vec3(0.0f, -1.0f, 1.0f);
    camera->rotationPart = camera->rotationPart * glm::translate(glm::mat4(1.0f), offset);
    camera->worldMatrix = camera->translationPart * camera->rotationPart;
    if (camera->skyBox != nullptr) {
      camera->skyBox->modelMatrix = camera->translationPart * camera->rotationPart;
      camera->skyBox->rotate(angle, axis);
    }
  }

  // The lean follows the steering and J/K; it does not accumulate between frames.
  roll = steering * 1000.0f;
  if (actionDown(Action::DetachedCamera)) roll += deltaTime * 100.0f;
  if (actionDown(Action::ChaseCamera)) roll -= deltaTime * 100.0f;
  if (camera != nullptr) {
    if (following && !levelHorizon) camera->rotate(roll, glm::vec3(0.0f, 0.0f, 1.0f));
    if (actionDown(Action::LookBack)) camera->rotate(180.0f, glm::vec3(0.0f, 1.0f, 0.0f));
  }
  drawable->rotate(roll, glm::vec3(0.0f, 0.0f, 1.0f));
}

void Vehicle::draw(const RenderPass& pass) { drawable->draw(pass); }

glm::vec3 Vehicle::getPosition() {
  btTransform chassis;
  motionState->getWorldTransform(chassis);
  const btVector3& origin = chassis.getOrigin();
  return glm::vec3(origin.x(), origin.y(), origin.z());
}

void Vehicle::setWindow(GLFWwindow* window) { this->window = window; }

btRigidBody* Vehicle::getChassisBody() { return chassisBody; }

void Vehicle::putAt(glm::vec3 position, glm::vec3 heading) {
  btTransform transform;
  transform.setIdentity();
  transform.setOrigin(btVector3(position.x, position.y, position.z));
  transform.setRotation(btQuaternion(btVector3(0, 1, 0), std::atan2(heading.x, heading.z)));
  chassisBody->setWorldTransform(transform);
  chassisBody->setInterpolationWorldTransform(transform);
  motionState->setWorldTransform(transform);
  chassisBody->setLinearVelocity(btVector3(0, 0, 0));
  chassisBody->setAngularVelocity(btVector3(0, 0, 0));
  chassisBody->setInterpolationLinearVelocity(btVector3(0, 0, 0));
  chassisBody->setInterpolationAngularVelocity(btVector3(0, 0, 0));
  chassisBody->clearForces();
  chassisBody->activate(true);
  steering = 0.0f;
  applyToFrontWheels();
  raycastVehicle->resetSuspension();
  for (int i = 0; i < raycastVehicle->getNumWheels(); ++i) {
    raycastVehicle->getWheelInfo(i).m_deltaRotation = 0.0f;
    raycastVehicle->updateWheelTransform(i, true);
  }
}

float Vehicle::upward() const { return chassisBody->getWorldTransform().getBasis().getColumn(1).y(); }

VehicleCameraMode Vehicle::useCloseCamera() { return cameraMode = CloseCamera; }

VehicleCameraMode Vehicle::useChaseCamera() { return cameraMode = ChaseCamera; }

VehicleCameraMode Vehicle::useDetachedCamera() { return cameraMode = DetachedCamera; }

void Vehicle::applyToFrontWheels() {
  raycastVehicle->setSteeringValue(steering, 0);
  raycastVehicle->setSteeringValue(steering, 1);
}
