#pragma once
// Putting a stuck ship back on the road: the watch that decides when the race does it by itself
// (upside down, or no progress with the throttle held, for a few seconds), and the search for
// the place: on the centre line of a live piece, a little behind where the ship last drove on
// the road, over the floor and clear of every prop.
#include <deque>
#include <glm/glm.hpp>

class SceneNode;
class btCollisionWorld;
class btCollisionObject;

namespace Game {

class RescueWatch {
 public:
  // How long the ship may lie upside down, or go without progress with the throttle held,
  // before it is rescued; and how far along the track counts as progress.
  static constexpr float kUpsideDownSeconds = 3.0f;
  static constexpr float kStuckSeconds = 4.0f;
  static constexpr float kProgressMetres = 3.0f;

  // One race frame of the ship: `upward` is how far its roof points up (1 upright, -1 upside
  // down), `progress` how far along the track it stands (x + z, which the track only ever adds
  // to). True when it is due for a rescue; the watch then starts again.
  bool due(float frameTime, float upward, bool throttleHeld, float progress);
  // Starts again from `progress` (after a rescue).
  void reset(float progress);

 private:
  float upsideDown_ = 0.0f;
  float stuck_ = 0.0f;
  float mark_ = 0.0f;
};

struct RescuePlace {
  // Where the chassis origin goes, and the way it then faces (level, of length 1).
  glm::vec3 position{0.0f};
  glm::vec3 heading{0.0f, 0.0f, 1.0f};
};

// How far behind the ship's last place on the road the search starts, and how far from a
// piece's entry (where the oldest piece's back wall stands) a place must lie.
constexpr float kRescueBehind = 10.0f;
constexpr float kRescueEntryMargin = 20.0f;

// The place for a ship last seen on the road at `lastOnRoad`: on the centre line of the live
// piece nearest to it, kRescueBehind back, then further back (into older live pieces) and
// finally forward, until a place has the piece's road beneath it and nothing but that road, the
// ship and triggers within the ship's box (side walls, curve borders and props all count). False when no live
// piece has one.
bool findRescuePlace(const std::deque<SceneNode*>& pieces, glm::vec3 lastOnRoad, btCollisionWorld& world,
                     const btCollisionObject* ship, RescuePlace& place);

}  // namespace Game
