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

// Sound, depth test, viewport, the menu scene and camera, render targets, worlds, and the caches
// warmed with everything a race builds (app/CacheWarmUp.h).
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
// Per frame, after the quit test: one of the wait, tilt and slide stages, or the race start.
void menuTransition();
// Destroys the menu camera, then the menu scene.
void destroyMenu();
