#include "app/RaceGame.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "app/Application.h"
#include "app/BestScore.h"
#include "app/CacheWarmUp.h"
#include "app/Display.h"
#include "app/RaceCameraRig.h"
#include "app/RaceSounds.h"
#include "app/Settings.h"
#include "base/Controls.h"
#include "base/Input.h"
#include "base/Sound.h"
#include "base/TypeTag.h"
#include "measures/ViewDistances.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsWorld.h"
#include "physics/Props.h"
#include "physics/Vehicle.h"
#include "render/BoostParticle.h"
#include "render/Camera.h"
#include "render/FrameControl.h"
#include "render/GhostShip.h"
#include "render/Light.h"
#include "render/MeshSceneObject.h"
#include "render/RaceRenderer.h"
#include "render/RenderSettings.h"
#include "render/TextRenderer.h"
#include "scene/SceneNode.h"
#include "world/Mapgenerator.h"
#include "world/RaceRoot.h"
#include "world/TrackCentre.h"
#include "world/TrackStream.h"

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

constexpr float kRescueBlinkSeconds = 1.0f;
// A frame time beyond any real frame (a stopped process, a suspended machine), which pauses the
// race instead of being driven.
constexpr float kLongestFrame = 1.0f;
// Races started in this run: only the first shows the hint.
int racesStarted = 0;

// The last race's light: it stays the scene light after its race until the next race's light
// replaces it, and is released then.
std::unique_ptr<Light> retiredLight;

}  // namespace

void forgetRacesStarted() { racesStarted = 0; }

void RaceGame::PhysicsWorldRelease::operator()(PhysicsWorld* world) const {
  if (currentPhysicsWorld == world) currentPhysicsWorld = nullptr;
  delete world;
}

RaceGame::RaceGame(GLFWwindow* window, RaceMode mode) : window_(window), mode_(mode) {
  // Whatever the title's frames left of the warm-up is done before the race is built.
  finishRaceWarmUp();
  enableDepthTest();
  // The picture is as large as the framebuffer, which on a high-density screen holds more
  // pixels than the window has screen coordinates.
  measureWindow();

  camera_ = std::make_unique<Camera>(glm::mat4(1.0f));
  activeCamera = camera_.get();
  followPictureSize();

  light_ = makeRaceLight(windowWidth, windowHeight);
  retiredLight.reset();

  root_.reset(makeRaceRoot());

  skyBox_ = std::make_unique<tavo::Scene::TexturedMeshSceneObject>(
      "Geometry/skybox3.obj", glm::mat4(1.0f), "Shader/vbo_vao.vert", "Shader/worldBackgroundShader.frag",
      "Textures/skyboxes/skybox_sunset.png");
  camera_->skyBox = skyBox_.get();

  physicsWorld_.reset(new PhysicsWorld());
  currentPhysicsWorld = physicsWorld_.get();

  vehicle_ = std::make_unique<Vehicle>(physicsWorld_->dynamicsWorld);
  vehicle_->setWindow(window);
  vehicle_->useChaseCamera();

  physicsWorld_->ignoredTypeTag = TypeTag::Street;
  physicsWorld_->registerCollisionCallback(
      TypeTag::Vehicle, [this](tavo::Scene::SceneObject* first, tavo::Scene::SceneObject* second,
                               float impulse) { onCollision(first, second, impulse); });

  std::unique_ptr<Mapgenerator> generator;
  if (mode == RaceMode::Daily) {
    day_ = todayUtc();
    generator = std::make_unique<Mapgenerator>(dailySeed(day_));
    hasGhost_ = loadGhost(day_, dailySeed(day_), ghostRun_);
    if (hasGhost_) ghostShip_ = std::make_unique<GhostShip>();
  } else {
    generator = std::make_unique<Mapgenerator>();
  }
  track_ = std::make_unique<TrackStream>(*root_, std::move(generator));
  updateTrack(true);

  setClearColour(0.0f, 0.0f, 0.0f, 0.0f);
  // The quality is the renderer's own: the menu's set-up and the settings screen choose it.
  if (raceRenderer() == nullptr)
    setupRenderTargets(framebufferWidth(), framebufferHeight(), settings.quality);
  raceRenderer()->resize(framebufferWidth(), framebufferHeight());
  raceRenderingActive = true;

  initTextRenderer(framebufferWidth(), framebufferHeight());
}

void RaceGame::followPictureSize() {
  const float aspect = framebufferHeight() > 0
                           ? static_cast<float>(framebufferWidth()) / static_cast<float>(framebufferHeight())
                           : 16.0f / 9.0f;
  camera_->projectionMatrix = raceProjection(aspect);
}

void RaceGame::setPaused(bool pause) {
  if (pause == paused_) return;
  paused_ = pause;
  if (pause) {
    musicPausedBefore_ = SoundSystem::isPaused(SoundSystem::musicChannel());
    SoundSystem::setPaused(SoundSystem::musicChannel(), true);
    SoundSystem::setPaused(SoundSystem::effectsChannel(), true);
  } else if (!musicPausedBefore_) {
    SoundSystem::setPaused(SoundSystem::musicChannel(), false);
    SoundSystem::setPaused(SoundSystem::effectsChannel(), false);
  }
}

RaceGame::~RaceGame() {
  // The parts go in the reverse order of their declaration: the track's and the vehicle's
  // physics objects leave the world as they are destroyed, so the world goes after them.
  if (activeCamera == camera_.get()) activeCamera = nullptr;
  releaseTextRenderer();
  raceRenderingActive = false;
  retiredLight = std::move(light_);
}

void RaceGame::run() {
  startRun();
  while (running_) {
    frame(tickFrameClock());
  }
  // Kept even when the window is closing and the score screen is skipped.
  keepResults();
  showScoreScreen();
  raceRenderingActive = false;
}

void RaceGame::startRun() {
  particles_ = std::make_unique<BoostParticle>();
  particles_->velocity = 6.0f;
  vehicle_->boostParticles = particles_.get();
  running_ = true;
  setShownScreen(GameScreen::Race);
  restartFrameClock();
  track_->setFrozen(false);
  helpShown_ = false;
  frameRateShown_ = settings.frameTimeShown;
  paused_ = false;
  takeWindowDeactivation();  // a focus change on the title is no reason to pause this race
  shownFrameRate_ = -1;
  frameRateTimer_ = 0.0;
  hitFlash_ = 0.0f;
  pickUpShown_ = 0.0f;
  pickUpText_.clear();
  hintShown_ = racesStarted++ == 0 && settings.firstRaceHint ? kHintSeconds : 0.0f;
  raceSeconds_ = 0.0;
  distance_ = 0.0;
  lastChassisPosition_ = vehicle_->getPosition();
  recording_ = GhostRecorder();
  ghostHidden_ = false;
  ghostShown_ = false;
  ended_ = RaceEnd::Escape;
  topSpeedKmh_ = 0.0f;
  lastOnRoad_ = vehicle_->getPosition();
  rescueWatch_.reset(lastOnRoad_.x + lastOnRoad_.z);
  rescues_ = 0;
  rescueBlink_ = 0.0f;
  rescueWasDown_ = false;
  vehicle_->levelHorizon = settings.levelHorizon;
}

void RaceGame::keepResults() {
  const int64_t score = rules_.score();
  RaceResults& results = results_;
  results.mode = mode_;
  results.score = score;
  results.dayBest = ghostRun_.score;
  if (mode_ == RaceMode::Endless) {
    const ScoreRecord record = recordScore(score);
    results.newBest = record == ScoreRecord::Saved;
    results.bestNotKept = record == ScoreRecord::NotSaved;
  } else if (!hasGhost_ || score > ghostRun_.score) {
    // The day's best run so far: it becomes the ghost of the day's next races.
    GhostRun run;
    run.seed = track_->seed();
    run.day = day_;
    run.score = score;
    run.poses = recording_.poses();
    results.newBest = true;
    results.bestNotKept = !saveGhost(run);
  }
  results.ended = ended_;
  results.distance = static_cast<int64_t>(distance_);
  results.topSpeedKmh = static_cast<int>(topSpeedKmh_);
  results.rescues = rescues_;
  const TopTenRow row{score, static_cast<int64_t>(distance_), inputSource()->calendarSeconds()};
  // A race that scored nothing is shown beside the table but does not enter it.
  if (score > 0) {
    results.topTen = recordTopTen(mode_, row);
  } else {
    results.topTen = TopTenRecord();
    results.topTen.rows = loadTopTen(mode_);
  }
}

void RaceGame::recordAndPlaceGhost(float frameTime) {
  raceSeconds_ += static_cast<double>(frameTime);
  const glm::vec3 at = vehicle_->getPosition();
  distance_ += static_cast<double>(
      glm::length(glm::vec2(at.x - lastChassisPosition_.x, at.z - lastChassisPosition_.z)));
  lastChassisPosition_ = at;
  if (mode_ == RaceMode::Daily) recording_.add(raceSeconds_, GhostPose::of(vehicle_->drawable->modelMatrix));

  ghostShown_ = false;
  GhostPose pose;
  if (ghostShip_ != nullptr && !ghostHidden_ && ghostPoseAt(ghostRun_.poses, raceSeconds_, pose)) {
    ghostShip_->modelMatrix = pose.matrix();
    ghostShown_ = true;
  }
}

void RaceGame::showScoreScreen() {
  if (closeRequested()) return;
  // The race stands still behind the screen: its last frame, drawn again at whatever size the
  // window takes.
  frameSeconds_ = 0.0f;
  scoreScreen_ = std::make_unique<ScoreScreen>(results_);
  scoreScreen_->show([this] {
    // Drawn as a race draws by default: filled and blended, whatever F3 and F9 left.
    followPictureSize();
    setWireframe(false);
    setBlending(true);
    renderFrame();
  });
  scoreScreen_.reset();
}

std::vector<TextLine> RaceGame::scoreScreenLines() const {
  return ScoreScreen(results_).lines(framebufferWidth(), framebufferHeight());
}

std::vector<TextLine> RaceGame::topTenLines() const {
  return ScoreScreen(results_).topTenLines(framebufferWidth(), framebufferHeight());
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
    endOnRequest();
    return running_;
  }
  // The race renderer clears the picture itself.

  // A frame far longer than any real one: the process was stopped or the machine slept. The
  // race pauses rather than drive (and record) the time it was away.
  if (frameTime > kLongestFrame) {
    setPaused(true);
    frameTime = 0.0f;
  }

  const Clock::time_point gameStart = Clock::now();
  const double gameCpuStart = threadCpuSeconds();
  double physicsCpuEnd = gameCpuStart, sceneCpuEnd = gameCpuStart;
  if (paused_) {
    frameSeconds_ = 0.0f;
  } else {
    physicsWorld_->dynamicsWorld->stepSimulation(frameTime, 10, 1.0f / 60.0f);
    physicsCpuEnd = threadCpuSeconds();
    updateScene(frameTime);
    updateScore();
    recordAndPlaceGhost(frameTime);
    watchForRescue(frameTime);
    hitFlash_ = std::max(hitFlash_ - frameTime, 0.0f);
    pickUpShown_ = std::max(pickUpShown_ - frameTime, 0.0f);
    hintShown_ = std::max(hintShown_ - frameTime, 0.0f);
    sceneCpuEnd = threadCpuSeconds();
    if (!track_->frozen()) updateTrack(false);
  }
  counters_.gameSeconds = secondsSince(gameStart);
  const double gameCpuEnd = threadCpuSeconds();
  counters_.gameCpuSeconds = gameCpuEnd - gameCpuStart;
  counters_.physicsCpuSeconds = physicsCpuEnd - gameCpuStart;
  counters_.sceneCpuSeconds = sceneCpuEnd - physicsCpuEnd;
  counters_.trackCpuSeconds = gameCpuEnd - sceneCpuEnd;

  const Clock::time_point renderStart = Clock::now();
  // The wireframe and transparency keys change how the 3D scene is drawn, never the text over it.
  setWireframe(wireframe_);
  setBlending(RenderSettings::transparencyEnabled);
  renderFrame();
  useFlatDrawState();
  for (const FlatRect& r : overlayRects()) renderRect(r.left, r.bottom, r.right, r.top, r.colour, r.opacity);
  for (const TextLine& line : overlayLines(frameTime))
    renderText(line.text, line.x, line.y, line.scale, line.colour, line.opacity);
  counters_.renderSeconds = secondsSince(renderStart);

  presentFrame();
  if (hasGLError()) {
    ++counters_.glErrors;
    std::cout << "GL Error!" << std::endl;
  }

  if (!paused_) applyBoostKey(frameTime);
  if (!paused_) playDriveSounds(*vehicle_);
  toggleKeys();

  if (rules_.over(vehicle_->getPosition())) {
    running_ = false;
    ended_ = rules_.health() <= 0.0f ? RaceEnd::OutOfHealth : RaceEnd::FellOff;
  }
  endOnRequest();

  ++counters_.frames;
  if (onFrameEnd_) onFrameEnd_(*this);
  return running_;
}

void RaceGame::watchForRescue(float frameTime) {
  const glm::vec3 at = vehicle_->getPosition();
  const float upward = vehicle_->upward();
  topSpeedKmh_ = std::max(topSpeedKmh_, std::fabs(vehicle_->raycastVehicle->getCurrentSpeedKmHour()));
  // Upright, at the road's height: the ship is driving on it.
  if (upward > 0.8f && at.y > -1.0f && at.y < 3.0f) lastOnRoad_ = at;
  rescueBlink_ = std::max(rescueBlink_ - frameTime, 0.0f);
  const bool due = rescueWatch_.due(frameTime, upward, actionDown(Action::Accelerate), at.x + at.z);
  // The rescue key acts once per press.
  const bool rescueDown = actionDown(Action::Rescue);
  const bool pressed = rescueDown && !rescueWasDown_;
  rescueWasDown_ = rescueDown;
  if (pressed || (due && settings.autoRescue)) rescue();
}

bool RaceGame::rescue() {
  RescuePlace place;
  if (!findRescuePlace(track_->pieces(), lastOnRoad_, *physicsWorld_->dynamicsWorld,
                       vehicle_->getChassisBody(), place))
    return false;
  vehicle_->putAt(place.position, place.heading);
  // The ship did not drive there: no distance for the jump.
  lastChassisPosition_ = place.position;
  lastOnRoad_ = place.position;
  rescueWatch_.reset(place.position.x + place.position.z);
  ++rescues_;
  rescueBlink_ = kRescueBlinkSeconds;
  return true;
}

void RaceGame::endOnRequest() {
  if (actionDown(Action::EndRace)) {
    running_ = false;
    ended_ = RaceEnd::Escape;
  }
  if (closeRequested()) {
    running_ = false;
    ended_ = RaceEnd::Closed;
  }
}

void RaceGame::applyBoostKey(float frameTime) {
  if (actionDown(Action::Boost) && rules_.spendBoost(frameTime)) {
    const float boost = rules_.boost();
    vehicle_->boostActive = true;
    particles_->boost = 1;
    particles_->velocity = boost > 75.0f ? 20.0f : boost > 50.0f ? 15.0f : 10.0f;
  } else {
    particles_->boost = 0;
    particles_->velocity = 5.0f;
    vehicle_->boostActive = false;
  }
}

void RaceGame::onCollision(tavo::Scene::SceneObject* first, tavo::Scene::SceneObject* second, float) {
  if (first->getTypeTag() != TypeTag::Vehicle) return;
  const PropKind* kind = propKind(second->getTypeTag());
  if (kind == nullptr) return;
  if (kind->sound != 0) SoundSystem::playEffect(kind->sound);
  const float healthBefore = rules_.health();
  rules_.contact(kind->typeTag);
  if (rules_.health() < healthBefore) hitFlash_ = kHitFlashSeconds;
  if (kind->healthChange > 0.0f || kind->boostChange > 0.0f) {
    pickUpText_ = kind->healthChange > 0.0f ? "+health" : "+boost";
    pickUpShown_ = kPickUpSeconds;
  }
  if (kind->removedOnContact)
    if (auto* managed = dynamic_cast<ManagedPhysicsObject*>(second)) managed->removeFromWorld();
}

int64_t RaceGame::updateScore() { return rules_.progress(vehicle_->getPosition()); }

void RaceGame::updateTrack(bool first) {
  track_->update(vehicle_->getPosition(), first);
  counters_.piecesGenerated = track_->piecesGenerated();
  counters_.piecesRetired = track_->piecesRetired();
}

void RaceGame::activateBackWall(SceneNode* piece) { TrackStream::activateBackWall(piece); }

void RaceGame::updateScene(float frameTime) {
  static const int kDebugKeys[] = {GLFW_KEY_A, GLFW_KEY_D, GLFW_KEY_W, GLFW_KEY_S, GLFW_KEY_T,
                                   GLFW_KEY_F, GLFW_KEY_G, GLFW_KEY_H, GLFW_KEY_P, GLFW_KEY_L};
  bool anyDown = false;
  for (int key : kDebugKeys) anyDown = anyDown || debugKeyDown(key);
  if (anyDown) {
    if (debugKeyDown(GLFW_KEY_A)) camera_->rotate(90.0f * frameTime, glm::vec3(0.0f, 1.0f, 0.0f));
    if (debugKeyDown(GLFW_KEY_D)) camera_->rotate(-90.0f * frameTime, glm::vec3(0.0f, 1.0f, 0.0f));
    if (debugKeyDown(GLFW_KEY_W)) camera_->rotate(90.0f * frameTime, glm::vec3(1.0f, 0.0f, 0.0f));
    if (debugKeyDown(GLFW_KEY_S)) camera_->rotate(-90.0f * frameTime, glm::vec3(1.0f, 0.0f, 0.0f));
    if (debugKeyDown(GLFW_KEY_P)) camera_->translate(glm::vec3(0.0f, 40.0f * frameTime, 0.0f));
    if (debugKeyDown(GLFW_KEY_L)) camera_->translate(glm::vec3(0.0f, -40.0f * frameTime, 0.0f));
    if (debugKeyDown(GLFW_KEY_H)) root_->translate(glm::vec3(25.0f * frameTime, 0.0f, 0.0f));
    if (debugKeyDown(GLFW_KEY_T)) root_->translate(glm::vec3(0.0f, 0.0f, 100.0f * frameTime));
    if (debugKeyDown(GLFW_KEY_F)) root_->translate(glm::vec3(-25.0f * frameTime, 0.0f, 0.0f));
    if (debugKeyDown(GLFW_KEY_G)) root_->translate(glm::vec3(0.0f, 0.0f, -100.0f * frameTime));
  }
  if (actionDown(Action::CloseCamera)) vehicle_->useCloseCamera();
  if (actionDown(Action::ChaseCamera)) vehicle_->useChaseCamera();
  if (actionDown(Action::DetachedCamera)) vehicle_->useDetachedCamera();
  root_->update(frameTime);
  vehicle_->update(frameTime);
  frameSeconds_ = frameTime;
}

FrameDescription RaceGame::describeFrame() const {
  FrameDescription frame;
  frame.camera = camera_.get();
  frame.sky = camera_->skyBox;
  frame.light = light_.get();
  // The ship first: it covers much of the picture, and what it hides then costs nothing.
  // The ghost last: it is see-through, and blends over whatever lies behind it.
  // Just after a rescue the ship blinks: hidden for a tenth of every fifth of a second.
  const bool blinkedOut = rescueBlink_ > 0.0f && std::fmod(rescueBlink_, 0.2f) < 0.1f;
  frame.objects = {blinkedOut ? nullptr : vehicle_.get(), root_.get(),
                   ghostShown_ ? ghostShip_.get() : nullptr};
  frame.particles = particles_.get();
  frame.frameTime = frameSeconds_;
  frame.culling = RenderSettings::cullingEnabled;
  return frame;
}

void RaceGame::renderFrame() { raceRenderer()->render(describeFrame()); }

RaceCounters RaceView::counters() const { return race_.counters_; }
int64_t RaceView::score() const { return race_.rules_.score(); }
float RaceView::boost() const { return race_.rules_.boost(); }
float RaceView::health() const { return race_.rules_.health(); }
int64_t RaceView::lastBoostScore() const { return race_.rules_.stats().lastBoostScore; }
bool RaceView::running() const { return race_.running_; }
bool RaceView::paused() const { return race_.paused_; }
bool RaceView::trackFrozen() const { return race_.track_->frozen(); }
bool RaceView::helpShown() const { return race_.helpShown_; }
bool RaceView::frameRateShown() const { return race_.frameRateShown_; }
bool RaceView::wireframe() const { return race_.wireframe_; }
Vehicle* RaceView::vehicle() const { return race_.vehicle_.get(); }
glm::vec3 RaceView::vehiclePosition() const { return race_.vehicle_->getPosition(); }
const Camera* RaceView::camera() const { return race_.camera_.get(); }
const BoostParticle* RaceView::particles() const { return race_.particles_.get(); }
const std::deque<SceneNode*>& RaceView::pieces() const { return race_.track_->pieces(); }
RaceMode RaceView::mode() const { return race_.mode_; }
uint32_t RaceView::trackSeed() const { return race_.track_->seed(); }
int64_t RaceView::day() const { return race_.day_; }
bool RaceView::hasGhost() const { return race_.hasGhost_; }
const GhostRun& RaceView::ghostRun() const { return race_.ghostRun_; }
const GhostShip* RaceView::ghostShip() const { return race_.ghostShip_.get(); }
bool RaceView::ghostShown() const { return race_.ghostShown_; }
const RaceResults& RaceView::results() const { return race_.results_; }
int RaceView::rescues() const { return race_.rescues_; }
const std::vector<TextLine>* RaceView::shownScoreLines() const {
  return race_.scoreScreen_ != nullptr ? &race_.scoreScreen_->shownLines() : nullptr;
}
double RaceView::raceSeconds() const { return race_.raceSeconds_; }
OverlayState RaceView::overlay() const { return race_.overlayState(); }
float RaceView::rescueBlink() const { return race_.rescueBlink_; }

}  // namespace Game
