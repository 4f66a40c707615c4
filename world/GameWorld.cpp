/*
 * Keeps the table of world kinds and makes and deletes the worlds listed in it.
 */
#include "world/GameWorld.h"

#include "world/BrightWorld.h"
#include "world/DefaultWorld.h"
#include "world/HellWorld.h"

std::map<std::string, GameWorld*> worldRegistry;
GameWorld* currentWorld = nullptr;

GameWorld::~GameWorld() = default;

namespace {

// Gives each world class a plain function that WorldKind can point to.
template <typename T>
GameWorld* make() {
  return new T();
}

}  // namespace

const std::vector<WorldKind>& worldKinds() {
  static const std::vector<WorldKind> kinds = {
      {"DefaultWorld", make<DefaultWorld>},
      {"BrightWorld", make<BrightWorld>},
      {"HellWorld", make<HellWorld>},
  };
  return kinds;
}

void createWorlds() {
  if (!worldRegistry.empty()) return;
  for (const WorldKind& kind : worldKinds()) worldRegistry[kind.name] = kind.make();
}

void destroyWorlds() {
  for (auto& entry : worldRegistry) delete entry.second;
  worldRegistry.clear();
  // The pointer could otherwise still name a deleted world.
  currentWorld = nullptr;
}
