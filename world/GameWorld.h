#pragma once
// A world is one visual style of the track: it fills the street pieces the track generator asks
// for, owns the sky shown while the vehicle is in it and names the music played there. The three
// worlds are made once at start (createWorlds) and live until shutdown (destroyWorlds); the
// generator picks which one builds the next piece through currentWorld.
#include <map>
#include <string>
#include <vector>

class SceneNode;
namespace tavo {
namespace Scene {
class TexturedMeshSceneObject;
}
}  // namespace tavo

class GameWorld {
 public:
  // Each fills a node freshly made with the identity matrix with one piece in the piece's own
  // frame: street drawables bound to static bodies, the first of them at the node's origin. They
  // neither transform the node nor draw random numbers.
  virtual void buildStraight(SceneNode* node) = 0;
  virtual void buildCurveLeft(SceneNode* node) = 0;
  virtual void buildCurveRight(SceneNode* node) = 0;
  virtual void setSkyBox(tavo::Scene::TexturedMeshSceneObject* sky) = 0;
  virtual tavo::Scene::TexturedMeshSceneObject* getSkyBox() = 0;
  // The SoundId of this world's music loop.
  virtual int getMusicStream() = 0;
  // Tells the kinds of world apart; the generator's world switch never keeps the same id.
  virtual int getWorldId() = 0;
  virtual ~GameWorld();
};

// One world of the game: its name in worldRegistry and how it is made.
struct WorldKind {
  const char* name;
  GameWorld* (*make)();
};
// Every world, in the order the track generator draws them: the first is where every track
// starts. A switch draws an index as one value of the track's engine modulo the number of
// worlds, again until it names another world than the current one; so the list read as it
// stands gives every seed the track it always had, and a world added goes at the end.
const std::vector<WorldKind>& worldKinds();

// The worlds of worldKinds() by name ("DefaultWorld", "BrightWorld", "HellWorld"). Filled once by
// createWorlds, emptied only by destroyWorlds; read by the track generator.
extern std::map<std::string, GameWorld*> worldRegistry;
// The world that builds the next piece. Set by the track generator (at its construction and at
// every world switch); read by the portals when the vehicle passes.
extern GameWorld* currentWorld;

// Builds every world of worldKinds(), in that order, into worldRegistry. Needs a GL
// context (the sky boxes load their meshes and textures). Called by the title menu's set-up;
// a later call finds the registry filled and does nothing.
void createWorlds();
// Deletes the worlds with their skies, empties worldRegistry and clears currentWorld. Called at
// shutdown, with the GL context still current and before the mesh, shader and texture caches
// are cleared; a later createWorlds builds them anew.
void destroyWorlds();
