#include "world/Warmup.h"

#include <glm/glm.hpp>

#include "physics/PhysicsObject.h"
#include "physics/PhysicsWorld.h"
#include "physics/Props.h"
#include "scene/SceneNode.h"
#include "world/GameWorld.h"
#include "world/Mapgenerator.h"
#include "world/Portal.h"
#include "world/SimpleRotationFan.h"
#include "world/WindWheel.h"

std::vector<TrackWarmUpGroup> trackWarmUpGroups() {
  std::vector<TrackWarmUpGroup> groups;
  for (const auto& entry : worldRegistry) {
    GameWorld* world = entry.second;
    groups.push_back([world](SceneNode& pieces) {
      for (void (GameWorld::*build)(SceneNode*) :
           {&GameWorld::buildStraight, &GameWorld::buildCurveLeft, &GameWorld::buildCurveRight}) {
        auto* piece = new SceneNode(glm::mat4(1.0f));
        (world->*build)(piece);
        pieces.addChildNode(piece);
      }
    });
  }
  groups.push_back([](SceneNode& pieces) {
    pieces.addChildNode(new Portal());
    pieces.addChildNode(new WindWheel());
    pieces.addChildNode(new SimpleRotationFan());
    // Every kind the generator places; the ape as its figure alone, since building one draws
    // from rand().
    for (const PropKind& kind : propKinds()) {
      if (kind.warmUpFigure != nullptr)
        pieces.addObject(kind.warmUpFigure());
      else if (kind.make != nullptr)
        pieces.addPhysicsObject(kind.make());
    }
    // Seeded, so that it draws no endless seed from rand().
    Mapgenerator generator(0);
    pieces.addPhysicsObject(generator.createBackWall());
  });
  return groups;
}

void warmTrackGroup(const TrackWarmUpGroup& group, const std::function<void(SceneNode& built)>& whileBuilt) {
  PhysicsWorld* const previousPhysicsWorld = currentPhysicsWorld;
  GameWorld* const previousWorld = currentWorld;
  {
    // The objects below enter the physics world that is current while they are built and leave
    // it when destroyed, so a world of their own holds them meanwhile.
    PhysicsWorld scratch;
    currentPhysicsWorld = &scratch;
    {
      SceneNode pieces(glm::mat4(1.0f));
      group(pieces);
      if (whileBuilt) whileBuilt(pieces);
    }
    currentPhysicsWorld = previousPhysicsWorld;
  }
  currentWorld = previousWorld;
}

void warmTrackCaches(const std::function<void(SceneNode& built)>& whileBuilt) {
  for (const TrackWarmUpGroup& group : trackWarmUpGroups()) warmTrackGroup(group, whileBuilt);
}
