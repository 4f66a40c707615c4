#include "render/RaceFrame.h"

#include <GL/glew.h>

#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshSceneObject.h"
#include "render/SceneTarget.h"

void renderRaceFrame(tavo::Scene::SceneObject* root, tavo::Scene::SceneObject* vehicle,
                     tavo::Scene::SceneObject* particles, Light* light, float frameTime) {
  lights[0] = light;
  lastFrameTime = frameTime;
  drawnObjects = 0;
  tavo::Scene::SceneObject* sky = activeCamera->skyBox;

  renderShadowMap({root, vehicle});
  renderScenePass(sky, {root, vehicle});
  renderScreenPass(sky, {root, vehicle});

  if (particles != nullptr) {
    glDisable(GL_DEPTH_TEST);
    particles->draw();
    glEnable(GL_DEPTH_TEST);
  }
}
