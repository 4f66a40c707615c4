#pragma once
// The centre line of a live track piece, in the world: where a ship put back on the road stands
// and which way it faces. A straight's line runs down the middle of its road box; a curve's is
// the radius-440 arc about the curve's centre, drawn inward where the floor's outer edge comes
// within 20 of it in mid-bend (the floor lies inward there). Each line is measured from the piece's entry,
// the end the track comes from, in metres (a curve's along its radius-440 arc).
#include <glm/glm.hpp>

class SceneNode;
class btCollisionObject;

struct CentrePoint {
  // On the road's surface (the top face of the road bodies).
  glm::vec3 position{0.0f};
  // Along the track, level, of length 1.
  glm::vec3 heading{0.0f, 0.0f, 1.0f};
  // Metres from the piece's entry, and the line's whole length.
  float along = 0.0f;
  float length = 0.0f;
};

// The point `along` metres from the entry of `piece`'s centre line (clamped to the line).
CentrePoint centrePointAt(SceneNode* piece, float along);
// The point of `piece`'s centre line nearest to `at` (measured over the ground, ignoring height).
CentrePoint nearestCentrePoint(SceneNode* piece, glm::vec3 at);
// The body whose top face is the piece's road: a straight's road box or a curve's floor (the
// street body of a box or compound shape; the curve borders collide as triangles).
const btCollisionObject* roadBody(SceneNode* piece);
