#include "app/CacheWarmUp.h"

#include <glm/gtc/matrix_transform.hpp>

#include "physics/PhysicsWorld.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshSceneObject.h"
#include "render/RaceRenderer.h"
#include "render/ViewDistances.h"
#include "scene/SceneNode.h"
#include "world/GameWorld.h"
#include "world/Warmup.h"

void warmRaceCaches() {
  warmTrackCaches([](SceneNode& track) {
    // The ship: only its model is of interest, its program is the bright pieces' one.
    const Vehicle ship(currentPhysicsWorld->dynamicsWorld);

    Camera camera(glm::perspective(55.0f, 16.0f / 9.0f, 0.1f, kFarPlane));
    Light light(glm::vec3(1.0f), glm::vec3(1.0f), glm::vec3(0.1f), glm::vec3(0.3f));
    light.setProjectionMatrix(glm::ortho(-160.0f, 160.0f, -90.0f, 90.0f, -160.0f, 160.0f));

    // One race frame with every object drawn in every pass, culling off. The track stands far
    // beyond the far plane and the light's box, so the draws compile the programs and fill no
    // pixel.
    track.translate(glm::vec3(0.0f, 0.0f, 100000.0f));
    FrameDescription frame;
    frame.camera = &camera;
    const auto sky = worldRegistry.find("DefaultWorld");
    frame.sky = sky != worldRegistry.end() ? sky->second->getSkyBox() : nullptr;
    frame.light = &light;
    frame.objects = {&track};
    frame.frameTime = 1.0f / 60.0f;
    frame.culling = false;
    Light* const sceneLight = lights[0];
    raceRenderer()->render(frame);
    // The frame published its light as the scene light; this one goes out of scope here.
    lights[0] = sceneLight;
  });
}
