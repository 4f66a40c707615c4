#include "app/RaceGame.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cinttypes>
#include <cstdio>
#include <iostream>

#include <glm/gtc/matrix_transform.hpp>

#include "app/Application.h"
#include "app/BestScore.h"
#include "app/CacheWarmUp.h"
#include "app/Display.h"
#include "app/Settings.h"
#include "base/Sound.h"
#include "base/Controls.h"
#include "base/Input.h"
#include "base/TypeTag.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsWorld.h"
#include "physics/Vehicle.h"
#include "render/BoostParticle.h"
#include "render/Camera.h"
#include "render/FrameControl.h"
#include "render/GhostShip.h"
#include "render/Light.h"
#include "render/MeshSceneObject.h"
#include "render/RaceRenderer.h"
#include "render/RenderSettings.h"
#include "render/ViewDistances.h"
#include "render/TextRenderer.h"
#include "scene/SceneNode.h"
#include "world/Mapgenerator.h"
#include "world/RaceRoot.h"

std::mutex statsMutex;

namespace Game {

namespace {

using Clock = std::chrono::steady_clock;

// CPU time this thread has used, in seconds.
double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The last race's light: it stays the scene light after its race until the next race's light
// replaces it, and is released then.
Light* retiredLight = nullptr;

}  // namespace

RaceGame::RaceGame(GLFWwindow* window, RaceMode mode) : window(window), mode(mode) {
  // Whatever the title's frames left of the warm-up is done before the race is built.
  finishRaceWarmUp();
  enableDepthTest();
  glfwGetWindowSize(window, &windowWidth, &windowHeight);
  // The picture is as large as the framebuffer, which on a high-density screen holds more
  // pixels than the window has screen coordinates.
  glfwGetFramebufferSize(window, &framebufferWidth, &framebufferHeight);
  const float width = static_cast<float>(windowWidth);
  const float height = static_cast<float>(windowHeight);

  camera = new Camera(glm::mat4(1.0f));
  activeCamera = camera;
  followPictureSize();

  light = new Light(glm::vec3(1.0f), glm::vec3(1.0f), glm::vec3(0.1f), glm::vec3(0.3f));
  // The registry names the last race's light until this race's first frame replaces it.
  if (lights[0] == retiredLight) lights[0] = nullptr;
  delete retiredLight;
  retiredLight = nullptr;
  light->setProjectionMatrix(
      glm::ortho(-width / 8.0f, width / 8.0f, -height / 8.0f, height / 8.0f, -width / 8.0f, width / 8.0f));

  root = makeRaceRoot();

  skyBox = new tavo::Scene::TexturedMeshSceneObject("Geometry/skybox3.obj", glm::mat4(1.0f),
                                                    "Shader/vbo_vao.vert", "Shader/worldBackgroundShader.frag",
                                                    "Textures/skyboxes/skybox_sunset.png");
  camera->skyBox = skyBox;

  physicsWorld = new PhysicsWorld();
  currentPhysicsWorld = physicsWorld;

  vehicle = new Vehicle(physicsWorld->dynamicsWorld);
  vehicle->setWindow(window);
  vehicle->useChaseCamera();

  physicsWorld->ignoredTypeTag = TypeTag::Street;
  physicsWorld->registerCollisionCallback(
      TypeTag::Vehicle, [this](tavo::Scene::SceneObject* first, tavo::Scene::SceneObject* second,
                               float impulse) { onCollision(first, second, impulse); });

  if (mode == RaceMode::Daily) {
    day = todayUtc();
    mapGenerator = new Mapgenerator(dailySeed(day));
    hasGhost = loadGhost(day, dailySeed(day), ghostRun);
    if (hasGhost) ghostShip = new GhostShip();
  } else {
    mapGenerator = new Mapgenerator();
  }
  trackSeed = mapGenerator->seed();
  updateTrack(true);

  setClearColour(0.0f, 0.0f, 0.0f, 0.0f);
  // The quality is the renderer's own: the menu's set-up and the settings screen choose it.
  if (raceRenderer() == nullptr) setupRenderTargets(framebufferWidth, framebufferHeight, settings.quality);
  raceRenderer()->resize(framebufferWidth, framebufferHeight);
  score = 0;
  raceRenderingActive = true;

  initTextRenderer(framebufferWidth, framebufferHeight);
}

void RaceGame::followPictureSize() {
  // The field-of-view argument is taken as radians as it stands: tan(27.5) is negative, which
  // turns the picture by 180 degrees; the root's and the camera follow's half turns expect it.
  const float aspect = framebufferHeight > 0
                           ? static_cast<float>(framebufferWidth) / static_cast<float>(framebufferHeight)
                           : 16.0f / 9.0f;
  camera->projectionMatrix = glm::perspective(55.0f, aspect, 0.1f, kFarPlane);
}

void RaceGame::setPaused(bool pause) {
  if (pause == paused) return;
  paused = pause;
  if (pause) {
    musicPausedBefore = SoundSystem::isPaused(SoundSystem::musicChannel);
    SoundSystem::setPaused(SoundSystem::musicChannel, true);
    SoundSystem::setPaused(SoundSystem::effectsChannel, true);
  } else if (!musicPausedBefore) {
    SoundSystem::setPaused(SoundSystem::musicChannel, false);
    SoundSystem::setPaused(SoundSystem::effectsChannel, false);
  }
}

RaceGame::~RaceGame() {
  // The track's and the vehicle's physics objects leave the world as they are destroyed, so the
  // world goes after them.
  delete root;
  root = nullptr;
  pieces.clear();
  delete vehicle;
  vehicle = nullptr;
  delete particles;
  particles = nullptr;
  delete ghostShip;
  ghostShip = nullptr;
  delete mapGenerator;
  mapGenerator = nullptr;
  if (currentPhysicsWorld == physicsWorld) currentPhysicsWorld = nullptr;
  delete physicsWorld;
  physicsWorld = nullptr;
  if (activeCamera == camera) activeCamera = nullptr;
  delete camera;
  camera = nullptr;
  delete skyBox;
  skyBox = nullptr;
  releaseTextRenderer();
  raceRenderingActive = false;
  retiredLight = light;
}

void RaceGame::run() {
  startRun();
  while (running) {
    const double now = currentTime();
    const float seconds = static_cast<float>(now - previousTime);
    previousTime = now;
    frame(seconds);
  }
  // Kept even when the window is closing and the score screen is skipped.
  keepResults();
  showScoreScreen();
  raceRenderingActive = false;
}

void RaceGame::startRun() {
  delete particles;
  particles = new BoostParticle();
  particles->velocity = 6.0f;
  vehicle->boostParticles = particles;
  running = true;
  shownScreen = GameScreen::Race;
  previousTime = currentTime();
  trackFrozen = false;
  helpShown = false;
  frameRateShown = settings.frameTimeShown;
  paused = false;
  takeWindowDeactivation();  // a focus change on the title is no reason to pause this race
  shownFrameRate = 0;
  frameRateTimer = 0.0;
  raceSeconds = 0.0;
  distance = 0.0;
  lastChassisPosition = vehicle->getPosition();
  recording = GhostRecorder();
  ghostHidden = false;
  ghostShown = false;
}

void RaceGame::keepResults() {
  if (mode == RaceMode::Endless) {
    const ScoreRecord record = recordScore(score);
    newBest = record == ScoreRecord::Saved;
    bestNotKept = record == ScoreRecord::NotSaved;
  } else if (!hasGhost || score > ghostRun.score) {
    // The day's best run so far: it becomes the ghost of the day's next races.
    GhostRun run;
    run.seed = trackSeed;
    run.day = day;
    run.score = score;
    run.poses = recording.poses();
    newBest = true;
    bestNotKept = !saveGhost(run);
  }
  const TopTenRow row{score, static_cast<int64_t>(distance), inputSource->calendarSeconds()};
  topTen = recordTopTen(mode, row);
}

void RaceGame::recordAndPlaceGhost(float frameTime) {
  raceSeconds += static_cast<double>(frameTime);
  const glm::vec3 at = vehicle->getPosition();
  distance += static_cast<double>(glm::length(glm::vec2(at.x - lastChassisPosition.x, at.z - lastChassisPosition.z)));
  lastChassisPosition = at;
  if (mode == RaceMode::Daily) recording.add(raceSeconds, GhostPose::of(vehicle->drawable->modelMatrix));

  ghostShown = false;
  GhostPose pose;
  if (ghostShip != nullptr && !ghostHidden && ghostPoseAt(ghostRun.poses, raceSeconds, pose)) {
    ghostShip->modelMatrix = pose.matrix();
    ghostShown = true;
  }
}

void RaceGame::showScoreScreen() {
  if (!glfwWindowShouldClose(window)) {
    running = true;
    shownScreen = GameScreen::ScoreScreen;
    SoundSystem::setPaused(SoundSystem::musicChannel, true);
    SoundSystem::setPaused(SoundSystem::effectsChannel, true);
    if (SoundSystem::soundEnabled) SoundSystem::playMusic(GameOverMusic, false);
    std::vector<TextLine> lines = scoreScreenLines();
    for (const TextLine& line : topTenLines()) lines.push_back(line);
    // The Escape that ended the race is normally still held: the screen waits for a new press,
    // or it would vanish after a single frame before the player could read the score.
    bool escapeReleased = false;
    useFlatDrawState();
    while (running) {
      pollEvents();
      if (followWindow()) lines = scoreScreenLines();
      if (windowMinimised()) {
        waitEvents(0.1);
      } else {
        setClearColour(0.0f, 0.0f, 0.0f, 0.0f);
        clearFrame();
        for (const TextLine& line : lines) renderText(line.text, line.x, line.y, line.scale, line.colour);
        presentFrame();
      }
      const bool escapeDown = actionDown(Action::EndRace);
      if ((escapeDown && escapeReleased) || glfwWindowShouldClose(window)) running = false;
      if (!escapeDown) escapeReleased = true;
    }
  }
}

bool RaceGame::frame(float frameTime) {
  pollEvents();
  if (followWindow()) followPictureSize();
  if (takeWindowDeactivation()) setPaused(true);
  if (windowMinimised()) {
    // Nothing to draw into: wait for the window to come back rather than spin.
    setPaused(true);
    waitEvents(0.1);
    toggleKeys();
    if (actionDown(Action::EndRace) || glfwWindowShouldClose(window)) running = false;
    return running;
  }
  // The race renderer clears the picture itself.

  const Clock::time_point gameStart = Clock::now();
  const double gameCpuStart = threadCpuSeconds();
  double physicsCpuEnd = gameCpuStart, sceneCpuEnd = gameCpuStart;
  if (paused) {
    frameSeconds = 0.0f;
  } else {
    physicsWorld->dynamicsWorld->stepSimulation(frameTime, 10, 1.0f / 60.0f);
    physicsCpuEnd = threadCpuSeconds();
    updateScene(frameTime);
    updateScore();
    recordAndPlaceGhost(frameTime);
    sceneCpuEnd = threadCpuSeconds();
    if (!trackFrozen) updateTrack(false);
  }
  counters.gameSeconds = secondsSince(gameStart);
  const double gameCpuEnd = threadCpuSeconds();
  counters.gameCpuSeconds = gameCpuEnd - gameCpuStart;
  counters.physicsCpuSeconds = physicsCpuEnd - gameCpuStart;
  counters.sceneCpuSeconds = sceneCpuEnd - physicsCpuEnd;
  counters.trackCpuSeconds = gameCpuEnd - sceneCpuEnd;

  const Clock::time_point renderStart = Clock::now();
  // The wireframe and transparency keys change how the 3D scene is drawn, never the text over it.
  setWireframe(wireframe);
  setBlending(RenderSettings::transparencyEnabled);
  renderFrame();
  useFlatDrawState();
  for (const TextLine& line : overlayLines(frameTime))
    renderText(line.text, line.x, line.y, line.scale, line.colour);
  counters.renderSeconds = secondsSince(renderStart);

  presentFrame();
  if (hasGLError()) {
    ++counters.glErrors;
    std::cout << "GL Error!" << std::endl;
  }

  if (!paused) applyBoostKey(frameTime);
  toggleKeys();

  if (actionDown(Action::EndRace)) running = false;
  if (glfwWindowShouldClose(window)) running = false;
  if (health <= 0.0f) running = false;
  if (vehicle->getPosition().y < -5.0f) running = false;

  ++counters.frames;
  if (onFrameEnd) onFrameEnd(*this);
  return running;
}

void RaceGame::applyBoostKey(float frameTime) {
  if (actionDown(Action::Boost)) {
    std::lock_guard<std::mutex> lock(statsMutex);
    if (boost > 0.0f) {
      vehicle->boostActive = true;
      boost -= 3.1f * frameTime;
      particles->boost = 1;
      particles->velocity = boost > 75.0f ? 20.0f : boost > 50.0f ? 15.0f : 10.0f;
    } else {
      particles->boost = 0;
      particles->velocity = 5.0f;
      vehicle->boostActive = false;
    }
  } else {
    particles->boost = 0;
    particles->velocity = 5.0f;
    vehicle->boostActive = false;
  }
}

void RaceGame::onCollision(tavo::Scene::SceneObject* first, tavo::Scene::SceneObject* second, float) {
  if (first->getTypeTag() != TypeTag::Vehicle) return;
  auto removeSecond = [second] {
    if (auto* managed = dynamic_cast<ManagedPhysicsObject*>(second)) managed->removeFromWorld();
  };
  switch (second->getTypeTag()) {
    case TypeTag::HealthCube: {
      SoundSystem::playEffect(PowerUpEffect);
      std::lock_guard<std::mutex> lock(statsMutex);
      health = std::min(health + 10.0f, 100.0f);
      removeSecond();
      break;
    }
    case TypeTag::FanBlade: {
      SoundSystem::playEffect(HitEffect);
      std::lock_guard<std::mutex> lock(statsMutex);
      health -= 25.0f;
      removeSecond();
      break;
    }
    case TypeTag::Ape: {
      SoundSystem::playEffect(HitEffect);
      std::lock_guard<std::mutex> lock(statsMutex);
      health -= 1.0f;
      break;
    }
    case TypeTag::BoostCube: {
      SoundSystem::playEffect(BoostUpEffect);
      std::lock_guard<std::mutex> lock(statsMutex);
      boost = std::min(boost + 10.0f, 100.0f);
      removeSecond();
      break;
    }
    default:
      break;
  }
}

int64_t RaceGame::updateScore() {
  const glm::vec3 p = vehicle->getPosition();
  // Truncate toward zero, then an arithmetic shift: a floor division by 128.
  const int64_t x = static_cast<int64_t>(p.x) >> 7;
  const int64_t z = static_cast<int64_t>(p.z) >> 7;
  const int64_t candidate = z + (x > 0 ? x : 0);
  if (candidate > score) {
    score = candidate;
    if (score - lastBoostScore > 2) {
      {
        std::lock_guard<std::mutex> lock(statsMutex);
        boost = std::min(boost + 2.0f, 100.0f);
      }
      lastBoostScore = score;
    }
  }
  return score;
}

void RaceGame::updateTrack(bool first) {
  const glm::vec3 p = vehicle->getPosition();
  while (!pieces.empty()) {
    SceneNode* front = pieces.front();
    const glm::vec3 q = front->getPhysicsObjects().front()->getPosition();
    if (!(p.z > q.z + static_cast<float>(retireDistance) || p.x > q.x + static_cast<float>(retireDistance)))
      break;
    root->deleteChildNode(front);
    pieces.pop_front();
    ++counters.piecesRetired;
    if (!pieces.empty()) activateBackWall(pieces.front());
  }
  while (pieces.size() < 3) {
    SceneNode* piece = mapGenerator->GenerateMap(first);
    ++counters.piecesGenerated;
    if (pieces.empty()) activateBackWall(piece);
    pieces.push_back(piece);
    root->addChildNode(piece);
  }
}

void RaceGame::activateBackWall(SceneNode* piece) {
  for (PhysicsObject* object : piece->getPhysicsObjects()) {
    if (object->getTypeTag() != TypeTag::BackWall) continue;
    auto* managed = dynamic_cast<ManagedPhysicsObject*>(object);
    if (managed == nullptr) continue;
    managed->addToWorld();
    return;
  }
}

void RaceGame::updateScene(float frameTime) {
  static const int kDebugKeys[] = {GLFW_KEY_A, GLFW_KEY_D, GLFW_KEY_W, GLFW_KEY_S, GLFW_KEY_T,
                                   GLFW_KEY_F, GLFW_KEY_G, GLFW_KEY_H, GLFW_KEY_P, GLFW_KEY_L};
  bool anyDown = false;
  for (int key : kDebugKeys) anyDown = anyDown || debugKeyDown(key);
  if (anyDown) {
    if (debugKeyDown(GLFW_KEY_A)) camera->rotate(90.0f * frameTime, glm::vec3(0.0f, 1.0f, 0.0f));
    if (debugKeyDown(GLFW_KEY_D)) camera->rotate(-90.0f * frameTime, glm::vec3(0.0f, 1.0f, 0.0f));
    if (debugKeyDown(GLFW_KEY_W)) camera->rotate(90.0f * frameTime, glm::vec3(1.0f, 0.0f, 0.0f));
    if (debugKeyDown(GLFW_KEY_S)) camera->rotate(-90.0f * frameTime, glm::vec3(1.0f, 0.0f, 0.0f));
    if (debugKeyDown(GLFW_KEY_P)) camera->translate(glm::vec3(0.0f, 40.0f * frameTime, 0.0f));
    if (debugKeyDown(GLFW_KEY_L)) camera->translate(glm::vec3(0.0f, -40.0f * frameTime, 0.0f));
    if (debugKeyDown(GLFW_KEY_H)) root->translate(glm::vec3(25.0f * frameTime, 0.0f, 0.0f));
    if (debugKeyDown(GLFW_KEY_T)) root->translate(glm::vec3(0.0f, 0.0f, 100.0f * frameTime));
    if (debugKeyDown(GLFW_KEY_F)) root->translate(glm::vec3(-25.0f * frameTime, 0.0f, 0.0f));
    if (debugKeyDown(GLFW_KEY_G)) root->translate(glm::vec3(0.0f, 0.0f, -100.0f * frameTime));
  }
  if (actionDown(Action::CloseCamera)) vehicle->useCloseCamera();
  if (actionDown(Action::ChaseCamera)) vehicle->useChaseCamera();
  if (actionDown(Action::DetachedCamera)) vehicle->useDetachedCamera();
  root->update(frameTime);
  vehicle->update(frameTime);
  frameSeconds = frameTime;
}

FrameDescription RaceGame::describeFrame() const {
  FrameDescription frame;
  frame.camera = camera;
  frame.sky = camera->skyBox;
  frame.light = light;
  // The ship first: it covers much of the picture, and what it hides then costs nothing.
  // The ghost last: it is see-through, and blends over whatever lies behind it.
  frame.objects = {vehicle, root, ghostShown ? ghostShip : nullptr};
  frame.particles = particles;
  frame.frameTime = frameSeconds;
  frame.culling = RenderSettings::cullingEnabled;
  return frame;
}

void RaceGame::renderFrame() { raceRenderer()->render(describeFrame()); }

}  // namespace Game
