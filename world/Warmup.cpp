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

void warmTrackCaches(const std::function<void(SceneNode& built)>& whileBuilt) {
  PhysicsWorld* const previousPhysicsWorld = currentPhysicsWorld;
  GameWorld* const previousWorld = currentWorld;
  {
    // The objects below enter the physics world that is current while they are built and leave
    // it when destroyed, so a world of their own holds them meanwhile.
    PhysicsWorld scratch;
    currentPhysicsWorld = &scratch;
    {
      SceneNode pieces(glm::mat4(1.0f));
      for (const auto& entry : worldRegistry) {
        GameWorld* world = entry.second;
        for (void (GameWorld::*build)(SceneNode*) :
             {&GameWorld::buildStraight, &GameWorld::buildCurveLeft, &GameWorld::buildCurveRight}) {
          auto* piece = new SceneNode(glm::mat4(1.0f));
          (world->*build)(piece);
          pieces.addChildNode(piece);
        }
      }
      pieces.addChildNode(new Portal());
      pieces.addChildNode(new WindWheel());
      pieces.addChildNode(new SimpleRotationFan());
      // The ape's figure and hull without the ape itself, whose constructor draws from rand().
      pieces.addObject(new TextureAffe());
      pieces.addPhysicsObject(new TexturedCube(glm::vec3(0.0f), glm::vec3(2.0f)));
      pieces.addPhysicsObject(new ColoredCube(glm::vec3(0.0f), glm::vec3(2.0f), glm::vec3(1.0f), Ghost));
      pieces.addPhysicsObject(new ColoredCube(glm::vec3(0.0f), glm::vec3(20.0f, 1.0f, 30.0f), glm::vec3(1.0f, 0.0f, 0.0f), Static));
      // Seeded, so that it draws no endless seed from rand().
      Mapgenerator generator(0);
      pieces.addPhysicsObject(generator.createBackWall());
      if (whileBuilt) whileBuilt(pieces);
    }
    currentPhysicsWorld = previousPhysicsWorld;
  }
  currentWorld = previousWorld;
}
