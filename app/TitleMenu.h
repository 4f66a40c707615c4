#pragma once
// The title menu: its one-time set-up after the window exists, its three per-frame steps inside
// the main loop, and its destruction at shutdown.
#include <functional>
#include <vector>

#include "app/RaceMode.h"
#include "render/MeshSceneObject.h"

class Camera;
class SceneNode;
namespace Game {
class RaceGame;
struct TextLine;
}  // namespace Game

// Root of the menu scene (owns the four menu objects), its camera, and the two text models the
// animation moves. Written only by the title's set-up (setUpMenu) and destroyMenu.
extern SceneNode* menuRoot;
extern Camera* menuCamera;
extern tavo::Scene::ColoredMeshSceneObject* pressText;
extern tavo::Scene::ColoredMeshSceneObject* titleText;

// The title animation's progress; reset before each use. Written by the title's input and
// transition (app/TitleMenu.cpp; setMenuState is for the tests that reset it or skip ahead);
// read by the tests.
struct MenuTransition {
  bool started = false;    // Space seen since the menu (re)started
  float waitTime = 0.0f;   // seconds spent in the wait stage
  float tiltAngle = 0.0f;  // degrees the title turns this frame in the tilt stage
  float slideStep = 0.0f;  // world units the title moves this frame in the slide stage
};
const MenuTransition& menuState();
void setMenuState(const MenuTransition& state);

// Called with every race the menu creates, right before it runs; null in the game. The bench
// and the tests attach their observers and scripts to the race here; nothing else writes it.
extern std::function<void(Game::RaceGame&)> raceObserver;

// The way to race that Space starts: Endless until the player picks Daily with Right (Left goes
// back). Written by the title's input (chooseRaceMode), or through setSelectedRaceMode by the
// race driver (app/RaceDriver.cpp) for the race it runs; read when the race is created.
RaceMode selectedRaceMode();
void setSelectedRaceMode(RaceMode mode);

// Starts reading the title's backdrop (its image and model) on worker threads
// (render/ImagePrefetch.h, render/Mesh.h); once until destroyMenu. Call it before the window
// opens, so that the reading runs beside it; startMenuSetUp calls it too. Everything else under
// Textures/ and Geometry/ is queued once the title's first frame is shown, its text models first.
void prefetchMenuFiles();
// What the title's first frame needs and nothing more: depth test, viewport, the menu scene with
// its backdrop (the welcome panel, at half size) and the menu camera. The rest of the title (the
// full-size backdrop, the race-mode line and the settings hint, the sound, the render targets,
// the three text models) is built after the second frame (menuTransition), which queues the
// warm-up of everything a race builds (app/CacheWarmUp.h); the title's frames then run it a slice
// at a time. Until the title is whole, pressText and titleText may be null.
void startMenuSetUp();
// Builds whatever startMenuSetUp left, queueing the warm-up; also called by Space, S and a race's
// start, so that nothing but the first look of the title goes without it.
void finishMenuSetUp();
// Whether the menu exists and its set-up has run to its end.
bool menuSetUpDone();
// startMenuSetUp and finishMenuSetUp at once: the whole title, the warm-up queued.
void setUpMenu();
// Puts the title and the press text back at their start positions.
void resetMenu();
// The menu camera's aspect after the picture changed size.
void followMenuPictureSize();
// Per frame, between clearing and swapping: the Space test (and S, which opens the settings
// screen until the player comes back), then drawing with the settings hint.
void menuInput();
void menuDraw();
// The line that shows both ways to race, the selected one highlighted; Left and Right choose
// until Space was pressed. Part of menuInput and menuDraw.
void chooseRaceMode();
void drawRaceModeLine();
// What drawRaceModeLine draws at a picture of `width` x `height`: both ways to race, the chosen
// one emphasised, and the keys (driving in the lower left, the title's in the lower right above
// the settings hint), with a pad's buttons beside them while one is connected.
std::vector<Game::TextLine> titleLines(int width, int height, RaceMode chosen, bool padConnected);
// Per frame, after the quit test: nothing more in the frame that showed the title first; then the
// rest of the title's set-up while any is left, else a slice of the warm-up while one is left;
// then one of the wait, tilt and slide stages, or the race start (which finishes the set-up and
// the warm-up first). The stages move by the frame's length, `frameSeconds`.
void menuTransition(float frameSeconds);
// Destroys the menu camera, then the menu scene.
void destroyMenu();
