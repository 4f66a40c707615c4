#include "app/CacheWarmUp.h"

#include <chrono>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <vector>

#include "app/RaceCameraRig.h"
#include "base/ScratchRandom.h"
#include "measures/ViewDistances.h"
#include "physics/PhysicsWorld.h"
#include "physics/Vehicle.h"
#include "render/BoostParticle.h"
#include "render/Camera.h"
#include "render/GhostShip.h"
#include "render/Light.h"
#include "render/MeshSceneObject.h"
#include "render/RaceRenderer.h"
#include "scene/SceneNode.h"
#include "world/GameWorld.h"
#include "world/Warmup.h"

namespace {

// The queued steps and the next one to run; empty before beginRaceWarmUp.
std::vector<std::function<void()>> steps;
size_t nextStep = 0;
bool begun = false;

// A camera at the origin looking along -z with the race's projection and a light of its own, for
// warm-up frames drawn through the race renderer with culling off. The frames it describes name
// both; nothing of the scene's own camera or light is touched.
class WarmUpView {
 public:
  WarmUpView() { light_.setProjectionMatrix(glm::ortho(-160.0f, 160.0f, -90.0f, 90.0f, -160.0f, 160.0f)); }
  WarmUpView(const WarmUpView&) = delete;
  WarmUpView& operator=(const WarmUpView&) = delete;

  FrameDescription frame(std::vector<tavo::Scene::SceneObject*> objects) {
    FrameDescription frame;
    frame.camera = &camera_;
    frame.light = &light_;
    frame.objects = std::move(objects);
    frame.frameTime = 1.0f / 60.0f;
    frame.culling = false;
    return frame;
  }

 private:
  Camera camera_{glm::perspective(55.0f, 16.0f / 9.0f, 0.1f, kFarPlane)};
  Light light_{glm::vec3(1.0f), glm::vec3(1.0f), glm::vec3(0.1f), glm::vec3(0.3f)};
};

// Two race frames with every object of `track` drawn in every pass: first with the track far
// beyond the far plane and the light's box, where every object fades into the sky and is drawn
// blended, then close behind the camera, where every object is opaque and drawn without
// blending. The draws compile the programs for both states; the first fills no pixel, the
// second only the shadow map, which the next race frame clears.
void drawOutOfSight(SceneNode& track) {
  WarmUpView view;
  FrameDescription frame = view.frame({&track});
  const auto sky = worldRegistry.find("DefaultWorld");
  frame.sky = sky != worldRegistry.end() ? sky->second->getSkyBox() : nullptr;
  // The camera looks along -z.
  constexpr float kFarAway = 100000.0f, kCloseBehind = 150.0f;
  track.translate(glm::vec3(0.0f, 0.0f, kFarAway));
  raceRenderer()->render(frame);
  track.translate(glm::vec3(0.0f, 0.0f, kCloseBehind - kFarAway));
  raceRenderer()->render(frame);
}

// The exhaust drawn idling and then boosting, seen by the race's chase camera, through the race
// renderer: its programs and the plume's are linked and compiled for the race's state before a
// race's first frame and first boost. Its picture goes to the targets and the window's back
// buffer, which the next frame clears.
void warmExhaust() {
  const ScratchRandomSequence scratch;  // the particles' seeds come from rand()
  BoostParticle particles;
  const std::unique_ptr<Camera> camera = Game::chaseCamera(16.0f / 9.0f);
  Game::placeBehind(particles, *camera);

  FrameDescription frame;
  frame.camera = camera.get();
  frame.particles = &particles;
  frame.frameTime = 1.0f / 60.0f;
  for (const int boost : {0, 1}) {
    particles.boost = boost;
    particles.velocity = boost == 1 ? 20.0f : 5.0f;
    for (int draw = 0; draw < 3; ++draw) raceRenderer()->renderParticles(frame);
  }
}

// The daily race's ghost, the ship's program drawn see-through, seen close in front of the camera
// in every pass of a race frame: a state the track's pieces never put that program in.
void warmGhost() {
  GhostShip ghost;
  ghost.modelMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -20.0f));
  WarmUpView view;
  raceRenderer()->render(view.frame({&ghost}));
}

void queueSteps() {
  steps.push_back([] {
    createWorlds();
    // The track's groups exist once the worlds do.
    for (TrackWarmUpGroup& group : trackWarmUpGroups())
      steps.push_back([group] { warmTrackGroup(group, drawOutOfSight); });
    // The ship: only its model is of interest, its program is the bright pieces' one.
    steps.push_back([] {
      warmTrackGroup([](SceneNode&) {},
                     [](SceneNode&) { const Vehicle ship(currentPhysicsWorld->dynamicsWorld); });
    });
    steps.push_back(warmGhost);
    steps.push_back(warmExhaust);
  });
}

bool runNextStep() {
  if (nextStep >= steps.size()) return false;
  // A step may queue more steps: it is moved out before it runs.
  std::function<void()> step = std::move(steps[nextStep]);
  ++nextStep;
  step();
  return true;
}

}  // namespace

void beginRaceWarmUp() {
  begun = true;
  steps.clear();
  nextStep = 0;
  queueSteps();
}

bool continueRaceWarmUp(double budgetSeconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  do {
    if (!runNextStep()) break;
  } while (std::chrono::duration<double>(Clock::now() - start).count() < budgetSeconds);
  return raceCachesWarm();
}

void finishRaceWarmUp() {
  while (runNextStep()) {
  }
}

bool raceCachesWarm() { return begun && nextStep >= steps.size(); }

void warmRaceCaches() {
  beginRaceWarmUp();
  finishRaceWarmUp();
}
