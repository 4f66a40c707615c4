/*
 * Builds the track one piece at a time: the countdown or a seeded draw picks a straight or a
 * curve, the current world fills a node with its street, and the matching add method furnishes it,
 * moves it to the anchor and advances the anchor. positionX, positionZ and turned carry the
 * track's head between calls, so a piece depends on those before it. The number and order of draws
 * are part of the track: adding or swapping one changes what follows for the same seed.
 */
#include "world/Mapgenerator.h"

#include <cstdlib>
#include <glm/glm.hpp>
#include <stdexcept>

#include "base/TypeTag.h"
#include "measures/TrackMeasures.h"
#include "physics/PhysicsObject.h"
#include "physics/Props.h"
#include "render/MeshSceneObject.h"
#include "scene/SceneNode.h"
#include "world/GameWorld.h"
#include "world/Portal.h"
#include "world/SimpleRotationFan.h"
#include "world/WindWheel.h"

namespace {

constexpr int kPiecesBetweenPortals = 10;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

glm::vec3 at(int64_t x, int64_t y, int64_t z) {
  return glm::vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// Furniture with plain drawables (the wind wheel's rotor) hangs in a frame that undoes the
// curve's turn: a curve's furniture is placed after the piece was turned, so its bodies keep
// their own orientation, and its drawables must then not be turned by the piece's matrix either.
SceneNode* unturnedFrame(SceneNode* piece) {
  auto* frame = new SceneNode(glm::mat4(1.0f));
  // Takes the inverse of the turn the piece has now, so the curves call this only after rotating
  // the node.
  frame->rotationPart = glm::inverse(piece->rotationPart);
  frame->modelMatrix = frame->translationPart * frame->rotationPart;
  piece->addChildNode(frame);
  return frame;
}

}  // namespace

Mapgenerator::Mapgenerator() : Mapgenerator(static_cast<uint32_t>(std::rand())) {}

Mapgenerator::Mapgenerator(uint32_t seed)
    : positionZ(0),
      positionX(0),
      turned(false),
      obstacleHeight(1),
      pieceLength(track::kPieceLength),
      halfPieceLength(track::kHalfPieceLength),
      roadWidth(track::kRoadWidth),
      halfRoadWidth(track::kHalfRoadWidth),
      piecesUntilPortal(kPiecesBetweenPortals),
      seed_(seed),
      engine_(seed) {
  currentWorld = worldRegistry.at(worldKinds().front().name);
}

// Needs n above 0. Plain modulo gives the same result everywhere, while the standard distributions
// may differ between libraries and change a seed's track.
int Mapgenerator::draw(int n) { return static_cast<int>(engine_() % static_cast<uint32_t>(n)); }

SceneNode* Mapgenerator::GenerateMap(bool first) {
  --piecesUntilPortal;
  if (first) {
    auto* node = new SceneNode(glm::mat4(1.0f));
    addStraight(node, true);
    return node;
  }
  // A curve that does not fit the heading is thrown away and drawn again: heading +z, 0 gives a
  // straight, 1 a left curve, and 2 goes round once more.
  for (;;) {
    // Only addStraight hangs a portal, so at 0 the kind is forced to a straight without a draw,
    // and so it is at -1.
    const int kind = piecesUntilPortal > 0 ? draw(3) : 0;
    // Counting from 10, the tenth call reaches 0 and its portal piece still comes from the old
    // world; the eleventh reaches -1, and the reset puts the next portal on call 21.
    if (piecesUntilPortal == -1) {
      switchWorld();
      piecesUntilPortal = kPiecesBetweenPortals;
    }
    switch (kind) {
      case 0: {
        auto* node = new SceneNode(glm::mat4(1.0f));
        addStraight(node, false);
        return node;
      }
      case 1:
        if (turned) continue;
        {
          turned = true;
          auto* node = new SceneNode(glm::mat4(1.0f));
          addCurveLeft(node);
          return node;
        }
      case 2:
        if (!turned) continue;
        {
          turned = false;
          auto* node = new SceneNode(glm::mat4(1.0f));
          addCurveRight(node);
          return node;
        }
      default:
        throw std::logic_error("Case Index not implemented! (Mapgenerator.GenerateMap)");
    }
  }
}

void Mapgenerator::switchWorld() {
  const std::vector<WorldKind>& kinds = worldKinds();
  // Needs two worlds with different ids in worldKinds(), or the loop never ends.
  for (;;) {
    GameWorld* candidate =
        worldRegistry.at(kinds[static_cast<size_t>(draw(static_cast<int>(kinds.size())))].name);
    if (candidate->getWorldId() != currentWorld->getWorldId()) {
      currentWorld = candidate;
      return;
    }
  }
}

void Mapgenerator::addStraight(SceneNode* node, bool first) {
  currentWorld->buildStraight(node);

  if (piecesUntilPortal == 0) {
    auto* portal = new Portal();
    portal->translate(at(0, 0, halfPieceLength));
    node->addChildNode(portal);
  }

  auto* wheel = new WindWheel();
  wheel->translate(glm::vec3(40.0f, 0.0f, 50.0f));
  node->addChildNode(wheel);

  // Gives -15 to 14. It is drawn before the obstacle's kind, and that order is part of the seed's
  // track.
  int64_t lateral = draw(30) - 15;
  SceneNode* obstacle = createObstacle(false, !turned);
  obstacle->translate(at(lateral, obstacleHeight, 50));
  node->addChildNode(obstacle);

  lateral = draw(30) - 15;
  obstacle = createObstacle(first, false);
  obstacle->translate(at(lateral, obstacleHeight, 220));
  node->addChildNode(obstacle);

  ManagedPhysicsObject* backWall = createBackWall();
  backWall->translate(at(0, 0, -halfPieceLength));
  node->addPhysicsObject(backWall);

  node->translate(at(positionX, 0, positionZ));
  // The node turns about its own centre, then shifts so that its entry, half a piece back along x,
  // lies at x = positionX - halfRoadWidth, where the previous piece ends.
  if (turned) {
    node->rotate(90.0f, kUp);
    node->translate(at(halfPieceLength - halfRoadWidth, 0, halfRoadWidth - halfPieceLength));
    positionX += pieceLength;
  } else {
    positionZ += pieceLength;
  }
}

void Mapgenerator::addCurveLeft(SceneNode* node) {
  currentWorld->buildCurveLeft(node);
  // Turned before the furniture is attached and moved only after, so the bodies below follow the
  // move but not the turn.
  node->rotate(180.0f, kUp);

  auto* wheel = new WindWheel();
  wheel->translate(glm::vec3(20.0f, 0.0f, 50.0f));
  unturnedFrame(node)->addChildNode(wheel);

  SceneNode* obstacle = createObstacle(false, false);
  obstacle->translate(at(0, obstacleHeight, 60));
  node->addChildNode(obstacle);

  ManagedPhysicsObject* backWall = createBackWall();
  backWall->translate(glm::vec3(static_cast<float>(halfRoadWidth - halfPieceLength), -0.5f,
                                static_cast<float>(-halfPieceLength)));
  node->addPhysicsObject(backWall);

  node->translate(at(positionX + (halfPieceLength - halfRoadWidth), 0, positionZ));
  positionX += pieceLength;
  // One road width short of a full piece, since the road leaves sideways: the next straight's
  // centre line then lies halfPieceLength - halfRoadWidth beyond the old positionZ.
  positionZ += pieceLength - roadWidth;
}

void Mapgenerator::addCurveRight(SceneNode* node) {
  currentWorld->buildCurveRight(node);
  node->rotate(-90.0f, kUp);

  auto* wheel = new WindWheel();
  wheel->translate(glm::vec3(75.0f, 0.0f, 50.0f));
  unturnedFrame(node)->addChildNode(wheel);

  SceneNode* obstacle = createObstacle(false, false);
  obstacle->translate(at(130, obstacleHeight, 60));
  node->addChildNode(obstacle);

  ManagedPhysicsObject* backWall = createBackWall();
  // The wall does not follow the piece's turn, so it needs its own to stand across a road entered
  // heading +x.
  backWall->rotate(90.0f, kUp);
  backWall->translate(at(-halfPieceLength, 0, -(halfPieceLength - halfRoadWidth)));
  node->addPhysicsObject(backWall);

  node->translate(at(positionX + (halfPieceLength - halfRoadWidth), 0, positionZ));
  positionX += pieceLength - roadWidth;
  positionZ += pieceLength;
}

SceneNode* Mapgenerator::createObstacle(bool empty, bool allowPlank) {
  // Every kind placed on its own takes its slots of one draw, in the table's order.
  int slots = 0;
  for (const PropKind& kind : propKinds())
    if (kind.make != nullptr && (allowPlank || !kind.onlyWhereRampFits)) slots += kind.obstacleDraws;
  int slot = draw(slots);
  auto* node = new SceneNode(glm::mat4(1.0f));
  if (empty) {
    node->addChildNode(new SimpleRotationFan());
    node->translate(glm::vec3(0.0f, 15.0f, 0.0f));
    return node;
  }
  for (const PropKind& kind : propKinds()) {
    // Must skip the same kinds as the count above, or a slot could run past the table and leave
    // the node empty.
    if (kind.make == nullptr || (!allowPlank && kind.onlyWhereRampFits)) continue;
    // If the first two kinds had 2 and 3 draws, slot 3 would pass the first, leaving 1, and land
    // in the second.
    if (slot >= kind.obstacleDraws) {
      slot -= kind.obstacleDraws;
      continue;
    }
    ManagedPhysicsObject* object = kind.make();
    object->setTypeTag(kind.typeTag);
    node->addPhysicsObject(object);
    break;
  }
  return node;
}

ManagedPhysicsObject* Mapgenerator::createBackWall() {
  auto* drawable = new tavo::Scene::TexturedMeshSceneObject(
      "Geometry/Street/StreetStraight_Wallback.obj", glm::mat4(1.0f), "Shader/vbo_vao.vert",
      "Shader/vbo_vao.frag", "Textures/Street/StreetStraight2.png");
  auto* wall = new ManagedPhysicsObject(glm::vec3(0.0f), drawable, Static, nullptr);
  wall->translate(glm::vec3(0.0f, 3.0f, 0.0f));
  wall->setTypeTag(TypeTag::BackWall);
  wall->removeFromWorld();
  return wall;
}
