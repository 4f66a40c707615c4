#pragma once
// The endless track's generator. Every GenerateMap call returns the next piece: a SceneNode the
// current world filled with the street of one kind (straight, left curve, right curve), to which
// the generator adds the furniture (a wind wheel, obstacles, the back wall and, when its
// countdown runs out, a portal) and which it has moved to the head of the track.
//
// The track starts on the origin heading +z and only ever heads +z or +x: left curves (+z to
// +x) and right curves (+x to +z) strictly alternate. Every random draw of the track comes from
// the generator's own engine, in a fixed order, so one seed always makes the same track however
// fast or far it is driven, and nothing else that draws random numbers (the apes, the boost
// particles, both from rand()) can change it. After the portal piece the next piece is built by
// another world, chosen at random.
#include <cstdint>
#include <random>

class SceneNode;
class ManagedPhysicsObject;

class Mapgenerator {
 public:
  // Fresh anchor at the origin heading +z, countdown 10, and currentWorld set to the
  // first world of worldKinds(), the "DefaultWorld" (createWorlds must have run). The track is
  // the one of `seed`.
  explicit Mapgenerator(uint32_t seed);
  // A new track each time: the seed is one draw from rand().
  Mapgenerator();

  // Builds, places and returns the next piece; the caller owns it. `first` is true only for the
  // pieces requested while a race is being built: a straight whose second obstacle is a fan.
  // Throws std::logic_error for a piece kind outside 0 to 2 (the draws never make one).
  SceneNode* GenerateMap(bool first);

  // Makes another world current, drawn at random among the others (world/GameWorld.h).
  void switchWorld();

  // The pieces' furniture and placement.
  void addStraight(SceneNode* node, bool first);
  void addCurveLeft(SceneNode* node);
  void addCurveRight(SceneNode* node);
  // An obstacle node: a fan 15 up when `empty`, else an ape, a health cube, a boost cube or
  // (only when `allowPlank`) a red ramp plank. Always draws its kind first.
  SceneNode* createObstacle(bool empty, bool allowPlank);
  // The wall that closes a piece behind the vehicle: a static body tagged TypeTag::BackWall,
  // lifted by 3, taken out of the world (and hidden) until the race puts it back.
  ManagedPhysicsObject* createBackWall();

  int64_t positionZ;  // anchor of the next piece
  int64_t positionX;
  bool turned;  // false: the track heads +z; true: it heads +x
  int64_t obstacleHeight;
  int64_t pieceLength;
  int64_t halfPieceLength;
  int64_t roadWidth;
  int64_t halfRoadWidth;
  int32_t piecesUntilPortal;  // falls by one per GenerateMap call; the portal comes at 0

  // The seed the track was made from.
  uint32_t seed() const { return seed_; }

 private:
  // A draw from 0 to n - 1 from the track's engine.
  int draw(int n);

  uint32_t seed_;
  // Fully specified by the C++ standard, so every build makes the same track from a seed.
  std::mt19937 engine_;
};
