#pragma once
// The title menu: its one-time set-up after the window exists, its three per-frame steps inside
// the main loop, and its destruction at shutdown.
#include "render/MeshSceneObject.h"

#include <functional>

#include "app/RaceMode.h"

class Camera;
class SceneNode;
namespace Game {
class RaceGame;
}

// Root of the menu scene (owns the four menu objects), its camera, and the two text models the
// animation moves. Set by setUpMenu, destroyed by destroyMenu.
extern SceneNode* menuRoot;
extern Camera* menuCamera;
extern tavo::Scene::ColoredMeshSceneObject* pressText;
extern tavo::Scene::ColoredMeshSceneObject* titleText;

// The title animation's progress; reset before each use.
struct MenuTransition {
  bool started = false;    // Space seen since the menu (re)started
  float waitTime = 0.0f;   // seconds spent in the wait stage
  float tiltAngle = 0.0f;  // degrees the title turns this frame in the tilt stage
  float slideStep = 0.0f;  // world units the title moves this frame in the slide stage
};
extern MenuTransition menuState;

// Called with every race the menu creates, right before it runs; null in the game. The bench
// and the tests attach their observers and scripts to the race here.
extern std::function<void(Game::RaceGame&)> raceObserver;

// The way to race that Space starts: Endless until the player picks Daily with Right (Left goes
// back). Set by the title's input, read when the race is created.
extern RaceMode selectedRaceMode;

// Starts reading the title's image and models on worker threads, then everything else under
// Textures/ and Geometry/ (render/ImagePrefetch.h, render/Mesh.h); once until destroyMenu. Call it
// before the window opens, so that the reading runs beside it; setUpMenu calls it too.
void prefetchMenuFiles();
// Sound, depth test, viewport, the menu scene and camera and the render targets: what the title's
// first frame needs. Then queues the warm-up of everything a race builds (app/CacheWarmUp.h),
// which the title's frames run a slice at a time and a race finishes before it starts.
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
// Per frame, after the quit test: a slice of the warm-up while one is left, then one of the wait,
// tilt and slide stages, or the race start (which finishes the warm-up first).
void menuTransition();
// Destroys the menu camera, then the menu scene.
void destroyMenu();
