#include "render/RaceFrame.h"

#include <GL/glew.h>
#include <time.h>

#include <chrono>

#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshSceneObject.h"
#include "render/SceneTarget.h"

bool timeRaceFramePasses = false;
RacePassTimes lastRacePassTimes;

namespace {

// Wall-clock and process CPU time, in milliseconds, once the GL has finished what it was given.
struct PassClock {
  double wall = 0.0, cpu = 0.0;
  static PassClock now() {
    glFinish();
    timespec cpuTime{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuTime);
    const auto wall = std::chrono::steady_clock::now().time_since_epoch();
    return {std::chrono::duration<double, std::milli>(wall).count(),
            cpuTime.tv_sec * 1e3 + cpuTime.tv_nsec * 1e-6};
  }
};

// Records the time since `start` into `wall` and `cpu` and restarts it, while the passes are timed.
void lap(PassClock& start, double& wall, double& cpu) {
  if (!timeRaceFramePasses) return;
  const PassClock end = PassClock::now();
  wall = end.wall - start.wall;
  cpu = end.cpu - start.cpu;
  start = end;
}

}  // namespace

void renderRaceFrame(tavo::Scene::SceneObject* root, tavo::Scene::SceneObject* vehicle,
                     tavo::Scene::SceneObject* particles, Light* light, float frameTime) {
  lights[0] = light;
  lastFrameTime = frameTime;
  drawnObjects = 0;
  tavo::Scene::SceneObject* sky = activeCamera->skyBox;

  RacePassTimes& t = lastRacePassTimes;
  PassClock clock = timeRaceFramePasses ? PassClock::now() : PassClock{};
  renderShadowMap({root, vehicle});
  lap(clock, t.shadowMs, t.shadowCpuMs);
  renderScenePass(sky, {vehicle, root});
  lap(clock, t.sceneMs, t.sceneCpuMs);
  renderScreenPass(sky, {vehicle, root});
  lap(clock, t.screenMs, t.screenCpuMs);

  if (particles != nullptr) {
    glDisable(GL_DEPTH_TEST);
    particles->draw();
    glEnable(GL_DEPTH_TEST);
  }
  lap(clock, t.particlesMs, t.particlesCpuMs);
}
