#pragma once
// One race: the title menu creates it with the window, calls run and destroys it. The
// constructor builds everything a race needs (camera, light, sky box, physics world, vehicle,
// track generator and the first three pieces, text renderer); run drives the race frame until
// the race ends and then shows the score screen. The race rules live here: how the score grows,
// how boost is earned and spent, what each kind of collision does, and when the race is over.
//
// Time and keys come only through the input seam (base/Input.h), so a test or the bench plays a
// whole race through this same run code.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/RaceGhost.h"
#include "app/RaceMode.h"
#include "app/TopTen.h"

struct GLFWwindow;
class GhostShip;
class Camera;
class Light;
class Mapgenerator;
class PhysicsWorld;
class SceneNode;
class Vehicle;
class BoostParticle;
struct FrameDescription;

namespace tavo {
namespace Scene {
class SceneObject;
class TexturedMeshSceneObject;
}  // namespace Scene
}  // namespace tavo

// Guards every change of a race's boost and health.
extern std::mutex statsMutex;

namespace Game {

// One line of the race overlay or the score screen, in pixels of the picture from the bottom-left
// corner (y upward), with its scale on the 48-pixel glyphs and its colour.
struct TextLine {
  std::string text;
  float x;
  float y;
  float scale;
  glm::vec3 colour;
};

// The overlay and the score screen are laid out for a picture this many pixels high; at any other
// size their positions and text sizes scale together by overlayScale.
constexpr float kLayoutHeight = 1080.0f;
// The picture's height over kLayoutHeight, or, for a picture narrower than 4:3, its width over
// that of a 4:3 picture of that height.
float overlayScale(int width, int height);

// What the race counted, for the bench and the tests; nothing in the race reads it.
struct RaceCounters {
  int64_t frames = 0;           // race frames run
  int64_t piecesGenerated = 0;  // pieces the generator delivered, the first three included
  int64_t piecesRetired = 0;    // pieces removed behind the vehicle
  int64_t glErrors = 0;         // frames after whose swap a GL error was pending
  double gameSeconds = 0.0;     // this frame's wall-clock time in physics, scene, score and track
  double gameCpuSeconds = 0.0;  // the main thread's CPU time in the same steps (no time lost to
                                // other processes or the rasteriser's threads counted)
  // Its parts: the physics step (contact reports and collision rules included), the scene and
  // vehicle update with the score, and the track streaming.
  double physicsCpuSeconds = 0.0;
  double sceneCpuSeconds = 0.0;
  double trackCpuSeconds = 0.0;
  double renderSeconds = 0.0;   // this frame's wall-clock time in the render passes and overlay
};

class RaceGame {
 public:
  // An endless race on a new track, or the daily race on today's (UTC) track with the day's
  // ghost when there is one.
  explicit RaceGame(GLFWwindow* window, RaceMode mode = RaceMode::Endless);
  // Releases everything the race built: the track with the root, the vehicle, then the physics
  // world (clearing currentPhysicsWorld), camera, sky box, generator and particles. The light
  // stays the scene light until the next race replaces it.
  ~RaceGame();
  RaceGame(const RaceGame&) = delete;
  RaceGame& operator=(const RaceGame&) = delete;

  // Runs the race frames, then the score screen (skipped on a close request).
  void run();

  // The collision rule for every contact the vehicle (TypeTag::Vehicle) is reported in as first object.
  void onCollision(tavo::Scene::SceneObject* first, tavo::Scene::SceneObject* second, float impulse);

  // True on the frame a key is first seen down after being up (or on its first test).
  bool keyPressedOnce(int key);
  // Raises the score to the vehicle's progress in units of 128 and pays boost for the gains.
  int64_t updateScore();
  // Retires pieces far enough behind the vehicle and tops the queue up to three pieces.
  void updateTrack(bool first);
  // Puts the piece's back wall (its first physics object tagged TypeTag::BackWall) into the world.
  void activateBackWall(SceneNode* piece);
  // Debug keys, then the scene tree and the vehicle.
  void updateScene(float frameTime);
  // What this frame shows: the race camera with its sky, the light, the ship and the track, the
  // particles, the frame time and the culling switch.
  FrameDescription describeFrame() const;
  // Shadow pass, scene-texture pass, screen pass and particles, through the race renderer.
  void renderFrame();

  // What run does before its first frame: the boost particles (handed to the vehicle), the
  // per-run switches, the clock.
  void startRun();
  // The score screen (its lines, then the table) after the last frame, until a new Escape;
  // skipped on a close request.
  void showScoreScreen();
  // One race frame after the frame time is known; false when the race has ended. A paused race
  // draws its picture but nothing in it moves; a minimised window draws nothing and waits.
  bool frame(float frameTime);
  // Pauses or resumes: the physics, the track, the score and the sound stop or go on.
  void setPaused(bool pause);
  // The camera's aspect after the picture changed size.
  void followPictureSize();
  // The boost key: drains boost while Space is held and sets the vehicle and the particles.
  void applyBoostKey(float frameTime);
  // The toggle keys in their order: P, F1, F2, F3, F4, F5, F7, F8, F9, then Pause, then V (the
  // ghost).
  void toggleKeys();
  // The overlay lines of this frame, in drawing order (also refreshes the shown frame rate).
  std::vector<TextLine> overlayLines(float frameTime);
  // The score screen's lines for the final score, then the best score beneath them and, when
  // this race set it, "New best!" (or, when it could not be saved, a line that says so).
  std::vector<TextLine> scoreScreenLines() const;
  // The score screen's table of the ten best races of this way to race, this race's row marked.
  std::vector<TextLine> topTenLines() const;

  // After the race time moved on: the distance, this frame's pose for the recording, and the
  // ghost placed at the same race time (hidden past its run's end or by V).
  void recordAndPlaceGhost(float frameTime);
  // When the frames end: the best score (endless only), the table, and on the daily track the
  // ghost, kept when this run beat the day's best.
  void keepResults();

  // Race fields.
  SceneNode* root = nullptr;
  Camera* camera = nullptr;
  tavo::Scene::TexturedMeshSceneObject* skyBox = nullptr;
  GLFWwindow* window = nullptr;
  std::map<int, bool> keyWasDown;
  int retireDistance = 480;
  std::deque<SceneNode*> pieces;
  PhysicsWorld* physicsWorld = nullptr;
  int64_t score = 0;
  float boost = 0.0f;
  int64_t lastBoostScore = 0;
  float health = 100.0f;
  bool wireframe = false;
  Mapgenerator* mapGenerator = nullptr;
  bool running = false;

  // This race raised the best score kept across runs; set when its frames end.
  bool newBest = false;
  // This race beat the best score but it could not be saved (the score screen says so).
  bool bestNotKept = false;

  Vehicle* vehicle = nullptr;
  Light* light = nullptr;
  // The time of the frame being run, in seconds; set by updateScene.
  float frameSeconds = 0.0f;
  BoostParticle* particles = nullptr;

  // Switches that live for one run (reset when run starts).
  bool trackFrozen = false;
  bool helpShown = false;
  bool frameRateShown = false;  // starts as the settings say; F2 changes both
  // Paused by the Pause key, the pad's Back, or the window losing focus or being minimised.
  bool paused = false;
  // The music was already paused (F7) when the race paused, so resuming leaves it paused.
  bool musicPausedBefore = false;
  int shownFrameRate = 0;
  double frameRateTimer = 0.0;

  // How this race is played: the track's seed, the day of a daily race.
  RaceMode mode = RaceMode::Endless;
  uint32_t trackSeed = 0;
  int64_t day = 0;
  // Race time: the sum of the frame times so far, in seconds.
  double raceSeconds = 0.0;
  // Metres the chassis travelled over the ground (along x and z).
  double distance = 0.0;
  glm::vec3 lastChassisPosition{0.0f};
  // This run's poses at 30 per second of race time (daily races only).
  GhostRecorder recording;
  // The day's best run before this race (daily only); hasGhost when there was one.
  GhostRun ghostRun;
  bool hasGhost = false;
  // Its drawing; null without a ghost. ghostShown is set on the frames it is drawn.
  GhostShip* ghostShip = nullptr;
  bool ghostHidden = false;
  bool ghostShown = false;
  // The table with this race in it, set when its frames end.
  TopTenRecord topTen;

  RaceCounters counters;
  // Called at the end of every race frame, after the end tests; the bench records from it.
  std::function<void(RaceGame&)> onFrameEnd;
};

}  // namespace Game
