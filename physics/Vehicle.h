#pragma once
// The player's ship: a Bullet raycast vehicle (a chassis body carried by four suspension rays)
// with a grey ship model. Once per frame, after the physics step, `update` reads the driving
// keys through the input seam (base/Input.h), turns them into engine force, brakes and steering,
// places the ship model at the chassis, places the boost particles behind it and, in the close
// and chase modes, moves activeCamera with the chassis. The chassis carries this object as its
// user pointer and the vehicle's type tag is 1, so the contact reports reach the race's rules.
//
// Keys: Up drives (all four wheels), Down brakes (no reverse), Left/Right steer, J/K lean the
// ship and camera, O looks back. There is no top speed; only the steering rate falls with speed.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <glm/glm.hpp>

#include "render/SceneObject.h"

struct GLFWwindow;

namespace tavo {
namespace Scene {
class ColoredMeshSceneObject;
}
}  // namespace tavo

enum VehicleCameraMode : std::int16_t {
  CloseCamera = 0,     // the camera rides 1 above and 1 behind the chassis
  ChaseCamera = 1,     // the camera follows 4 above and 10 behind the chassis
  DetachedCamera = 2,  // the vehicle leaves the camera alone except for the look-back
};

class Vehicle : public tavo::Scene::SceneObject {
 public:
  // Builds chassis, wheels and ship model and adds the chassis and the vehicle action to
  // `dynamicsWorld`, which must outlive this object. The chassis starts at (0, 5, 0).
  explicit Vehicle(btDiscreteDynamicsWorld* dynamicsWorld);
  // Takes the vehicle action and the chassis out of the world, then deletes what it built.
  ~Vehicle() override;
  Vehicle(const Vehicle&) = delete;
  Vehicle& operator=(const Vehicle&) = delete;

  // One frame of `deltaTime` seconds: keys, wheels, ship model, particles, camera. Call it after
  // the physics step of the frame.
  void update(float deltaTime) override;
  // Draws the ship model in `pass`.
  using tavo::Scene::SceneObject::draw;
  void draw(const RenderPass& pass) override;
  // The chassis origin as the motion state has it (interpolated between substeps).
  glm::vec3 getPosition() override;

  // Kept for the race's hand-over; the keys are read through the input seam.
  virtual void setWindow(GLFWwindow* window);
  virtual btRigidBody* getChassisBody();
  // Each sets cameraMode and returns the new mode.
  virtual VehicleCameraMode useCloseCamera();
  virtual VehicleCameraMode useChaseCamera();
  virtual VehicleCameraMode useDetachedCamera();

  // Puts the chassis at `position`, upright and facing `heading` (level), at rest: no speed, no
  // spin, no steering, the suspension as at the start.
  void putAt(glm::vec3 position, glm::vec3 heading);
  // How far the chassis' roof points up: 1 upright, 0 on its side, -1 upside down.
  float upward() const;

  // The race's boost particle system, not owned; placed behind the ship every frame when set,
  // through the scene-object operations only.
  tavo::Scene::SceneObject* boostParticles = nullptr;
  // Set by the race while the player boosts: every wheel then drives with boostEngineForce.
  bool boostActive = false;
  // The ship model, owned; drawn at the chassis transform turned by 180 degrees about y.
  tavo::Scene::ColoredMeshSceneObject* drawable = nullptr;
  float steering = 0.0f;              // radians on the front wheels; positive turns left
  float maxSteering = 0.06f;          // no further increase with Left once a frame starts here
  float minSteering = -0.06f;         // no further decrease with Right once a frame starts here
  float steeringRate = 0.05f;         // radians per second, at 10 km/h and below
  float maxEngineForce = 10000.0f;    // per wheel while Up is held
  float boostEngineForce = 50000.0f;  // per wheel while boosting
  float roll = 0.0f;                  // degrees; recomputed every frame
  VehicleCameraMode cameraMode = DetachedCamera;
  // The following cameras turn with the chassis' heading only and leave out the lean, so the
  // horizon stays level when the ship rides up a wall or rolls.
  bool levelHorizon = false;
  GLFWwindow* window = nullptr;

  btRaycastVehicle* raycastVehicle = nullptr;
  btDefaultMotionState* motionState = nullptr;
  btBoxShape* chassisBox = nullptr;
  btCompoundShape* chassisShape = nullptr;
  btRigidBody* chassisBody = nullptr;
  btDefaultVehicleRaycaster* raycaster = nullptr;
  // The world the chassis and the action were added to; not owned.
  btDiscreteDynamicsWorld* dynamicsWorld = nullptr;

 private:
  // setSteeringValue(steering) on the two front wheels.
  void applyToFrontWheels();
};
