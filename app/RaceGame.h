#pragma once
// One race: the title menu creates it with the window, calls run and destroys it. The
// constructor builds everything a race needs (camera, light, sky box, physics world, vehicle,
// the track stream with its first three pieces, text renderer); run drives the race frame until
// the race ends and then shows the score screen. The race composes its parts: the rules
// (app/RaceRules.h), the track streaming (world/TrackStream.h), the ghost (app/RaceGhost.h) and
// the score screen (app/ScoreScreen.h); what it keeps itself is the frame, the keys and the
// results.
//
// Time and keys come only through the input seam (base/Input.h), so a test or the bench plays a
// whole race through this same run code, and reads it through view().
#include <cstdint>
#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <vector>

#include "app/RaceGhost.h"
#include "app/RaceMode.h"
#include "app/RaceOverlay.h"
#include "app/RaceRescue.h"
#include "app/RaceRules.h"
#include "app/ScoreScreen.h"
#include "app/TextLine.h"
#include "app/TopTen.h"

struct GLFWwindow;
class GhostShip;
class Camera;
class Light;
class PhysicsWorld;
class SceneNode;
class TrackStream;
class Vehicle;
class BoostParticle;
struct FrameDescription;

namespace tavo {
namespace Scene {
class SceneObject;
class TexturedMeshSceneObject;
}  // namespace Scene
}  // namespace tavo

namespace Game {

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
  double renderSeconds = 0.0;  // this frame's wall-clock time in the render passes and overlay
};

class RaceGame;

// Makes the next race the run's first again (it shows the hint); for the tests.
void forgetRacesStarted();

// A race as the tests and the bench read it, live: every call answers for the race as it is now.
class RaceView {
 public:
  explicit RaceView(const RaceGame& race) : race_(race) {}

  RaceCounters counters() const;
  int64_t score() const;
  float boost() const;
  float health() const;
  // The score at which boost was last paid for progress.
  int64_t lastBoostScore() const;
  // True while the race frames run (false on the frame that ended the race and after).
  bool running() const;
  bool paused() const;
  bool trackFrozen() const;
  bool helpShown() const;
  bool frameRateShown() const;
  bool wireframe() const;
  // The vehicle itself: its pose, speed and wheels (the tests also place it).
  Vehicle* vehicle() const;
  glm::vec3 vehiclePosition() const;
  const Camera* camera() const;
  const BoostParticle* particles() const;
  // The live track pieces, oldest first.
  const std::deque<SceneNode*>& pieces() const;
  RaceMode mode() const;
  uint32_t trackSeed() const;
  int64_t day() const;
  // The day's ghost: whether there was one, its drawing, and whether this frame draws it.
  bool hasGhost() const;
  const GhostRun& ghostRun() const;
  const GhostShip* ghostShip() const;
  bool ghostShown() const;
  // Set when the frames end.
  const RaceResults& results() const;
  // Rescues so far, and the seconds the ship still blinks after the last one.
  int rescues() const;
  float rescueBlink() const;
  // Race time so far: the frame times summed, a paused frame's and a stopped process's left out.
  double raceSeconds() const;
  // What the overlay shows now.
  OverlayState overlay() const;
  // While the score screen shows, the lines it draws; null otherwise.
  const std::vector<TextLine>* shownScoreLines() const;

 private:
  const RaceGame& race_;
};

class RaceGame {
 public:
  // An endless race on a new track, or the daily race on today's (UTC) track with the day's
  // ghost when there is one.
  explicit RaceGame(GLFWwindow* window, RaceMode mode = RaceMode::Endless);
  // Releases everything the race built: the track with the root, the vehicle, then the physics
  // world (clearing currentPhysicsWorld), camera, sky box. The light stays the scene light until
  // the next race replaces it.
  ~RaceGame();
  RaceGame(const RaceGame&) = delete;
  RaceGame& operator=(const RaceGame&) = delete;

  // Runs the race frames, then the score screen (skipped on a close request).
  void run();

  // The collision rule for every contact the vehicle (TypeTag::Vehicle) is reported in as first
  // object: the rules apply the second object's kind, its sound plays, and a kind that goes on
  // contact leaves the world.
  void onCollision(tavo::Scene::SceneObject* first, tavo::Scene::SceneObject* second, float impulse);

  // True on the frame a key is first seen down after being up (or on its first test).
  bool keyPressedOnce(int key);
  // Raises the score to the vehicle's progress in units of 128 and pays boost for the gains.
  int64_t updateScore();
  // Retires pieces far enough behind the vehicle and tops the queue up to three.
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
  // What the overlay shows now, and the rectangles drawn under its lines.
  OverlayState overlayState() const;
  std::vector<FlatRect> overlayRects() const;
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

  // Puts the ship back on the road (the rescue key, or the watch): upright on the centre line of
  // a live piece a little behind where it last drove on the road, at rest, blinking for a moment.
  // False when no place was found (the ship stays where it is).
  bool rescue();
  // After the frame's step: the rescue key, and the automatic rescue when the setting allows.
  void watchForRescue(float frameTime);

  // The race as it is now, for the tests and the bench.
  RaceView view() const { return RaceView(*this); }
  // Called at the end of every race frame, after the end tests; the bench records from it.
  void setOnFrameEnd(std::function<void(RaceGame&)> onFrameEnd) { onFrameEnd_ = std::move(onFrameEnd); }

 private:
  friend class RaceView;

  // Escape (or the end-race binding) and a close request end the race, each with its reason.
  void endOnRequest();

  // Clears currentPhysicsWorld when it still names the world being released.
  struct PhysicsWorldRelease {
    void operator()(PhysicsWorld* world) const;
  };

  GLFWwindow* window_ = nullptr;
  RaceMode mode_ = RaceMode::Endless;

  // The parts, released in the reverse order: the track with the root first, then the vehicle,
  // the particles, the ghost, the generator, the physics world, the camera and the sky box.
  std::unique_ptr<tavo::Scene::TexturedMeshSceneObject> skyBox_;
  std::unique_ptr<Camera> camera_;
  std::unique_ptr<Light> light_;
  std::unique_ptr<PhysicsWorld, PhysicsWorldRelease> physicsWorld_;
  std::unique_ptr<TrackStream> track_;
  std::unique_ptr<GhostShip> ghostShip_;
  std::unique_ptr<BoostParticle> particles_;
  std::unique_ptr<Vehicle> vehicle_;
  std::unique_ptr<SceneNode> root_;

  RaceRules rules_;
  std::map<int, bool> keyWasDown_;
  bool wireframe_ = false;
  bool running_ = false;
  // The time of the frame being run, in seconds; set by updateScene.
  float frameSeconds_ = 0.0f;

  // Switches that live for one run (reset when run starts).
  bool helpShown_ = false;
  bool frameRateShown_ = false;  // starts as the settings say; F2 changes both
  // Paused by the Pause key, the pad's Back, or the window losing focus or being minimised.
  bool paused_ = false;
  // The music was already paused (F7) when the race paused, so resuming leaves it paused.
  bool musicPausedBefore_ = false;
  // -1 until the first measurement.
  int shownFrameRate_ = -1;
  double frameRateTimer_ = 0.0;
  // Seconds left of a hit's flash, of a pick-up's text (and the text), and of the first race's
  // hint.
  float hitFlash_ = 0.0f;
  float pickUpShown_ = 0.0f;
  std::string pickUpText_;
  float hintShown_ = 0.0f;

  // The day of a daily race.
  int64_t day_ = 0;
  // Race time: the sum of the frame times so far, in seconds.
  double raceSeconds_ = 0.0;
  // Metres the chassis travelled over the ground (along x and z).
  double distance_ = 0.0;
  glm::vec3 lastChassisPosition_{0.0f};
  // This run's poses at 30 per second of race time (daily races only).
  GhostRecorder recording_;
  // The day's best run before this race (daily only); hasGhost_ when there was one.
  GhostRun ghostRun_;
  bool hasGhost_ = false;
  bool ghostHidden_ = false;
  // Set on the frames the ghost is drawn.
  bool ghostShown_ = false;
  // Set when the frames end.
  RaceResults results_;
  // The score screen while it shows.
  std::unique_ptr<ScoreScreen> scoreScreen_;
  // Why the frames ended, set by the frame that ended them.
  RaceEnd ended_ = RaceEnd::Escape;
  float topSpeedKmh_ = 0.0f;

  // Where the ship last drove upright on the road, the watch for a stuck ship, the rescues and
  // the blink after the last one.
  glm::vec3 lastOnRoad_{0.0f};
  RescueWatch rescueWatch_;
  int rescues_ = 0;
  float rescueBlink_ = 0.0f;
  bool rescueWasDown_ = false;

  RaceCounters counters_;
  std::function<void(RaceGame&)> onFrameEnd_;
};

}  // namespace Game
