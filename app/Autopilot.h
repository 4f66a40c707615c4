#pragma once
// A driver for the bench's races and the tests' (app/RaceDriver.h). It plays only through the
// keys a player has (Up, Down, Left, Right, Space), reading what a player sees: the ship's
// position, heading, speed and wheel angle, and the live track pieces with what stands on them.
// It follows a line along the road (inside the bend in the curves, where the floor is), moves off
// it to pass what the prop table says to pass (apes, ramps) and the fans, and onto what it says to
// take (the cubes), and holds a cruising speed.
#include <glm/glm.hpp>
#include <set>
#include <vector>

class SceneNode;
namespace Game {
class RaceView;
}

class Autopilot {
 public:
  struct Settings {
    float cruiseKmh = 200.0f;        // speed held on straights and curves alike
    bool boost = false;              // hold Space whenever the race has boost to spend...
    float boostCeilingKmh = 350.0f;  // ...and the ship is slower than this
  };

  // One point of the planned line, every metre of road from the oldest live piece on.
  struct PathPoint {
    glm::vec2 position{0.0f};  // on the road's centre line, world (x, z)
    glm::vec2 tangent{0.0f};   // direction of travel, unit length
    float low = 0.0f;          // lateral band the ship may use, to the left of the centre line
    float high = 0.0f;         //   positive (as seen in the direction of travel)
    float preferred = 0.0f;    // where the ship should be when nothing is in the way
    float offset = 0.0f;       // the planned lateral offset
  };

  explicit Autopilot(Settings settings);

  // Looks at the race after a frame and chooses the driving keys held in the next one: Up,
  // Down, Left, Right and Space are taken out of `keys` or put in; other keys are left alone.
  void drive(const Game::RaceView& race, std::set<int>& keys);

  // Forgets the race: the next drive starts a new plan.
  void reset();

  const std::vector<PathPoint>& path() const { return path_; }
  // Lateral distance of the ship from the centre line at its last look (positive: left).
  float lateralOffset() const { return lateral_; }
  // Mean speed over the frames driven since the last reset.
  double averageSpeedKmh() const { return framesDriven_ > 0 ? speedSum_ / framesDriven_ : 0.0; }

 private:
  struct Thing {
    glm::vec2 position;
    float halfWidth;   // across the road, clearance included
    float halfLength;  // along the road, clearance included
    bool wanted;       // a cube to take rather than an obstacle to pass
  };

  void rebuildPath(const Game::RaceView& race);
  void plan(const std::vector<Thing>& things, size_t from);
  std::vector<Thing> lookAround(const Game::RaceView& race) const;
  size_t nearestIndex(glm::vec2 position) const;

  Settings settings_;
  std::vector<SceneNode*> pieces_;  // the pieces the path was built from, oldest first
  std::vector<PathPoint> path_;
  size_t index_ = 0;  // the path point nearest to the ship at the last look
  float lateral_ = 0.0f;
  double speedSum_ = 0.0;
  long framesDriven_ = 0;
};
