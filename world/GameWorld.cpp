#include "world/GameWorld.h"

#include "world/BrightWorld.h"
#include "world/DefaultWorld.h"
#include "world/HellWorld.h"

std::map<std::string, GameWorld*> worldRegistry;
GameWorld* currentWorld = nullptr;

GameWorld::~GameWorld() = default;

void createWorlds() {
  if (!worldRegistry.empty()) return;
  worldRegistry["DefaultWorld"] = new DefaultWorld();
  worldRegistry["BrightWorld"] = new BrightWorld();
  worldRegistry["HellWorld"] = new HellWorld();
}

void destroyWorlds() {
  for (auto& entry : worldRegistry) delete entry.second;
  worldRegistry.clear();
  currentWorld = nullptr;
}
