#pragma once
// The street pieces: straights with their walls and back wall, and the two curves with borders.
#include "ModelMesh.h"
#include "measures/TrackMeasures.h"

namespace content {

// Heights in a street model's own frame. The worlds draw road and borders 0.5 lower than their
// bodies, so the visible road top (kRoadTop - 0.5) is the top of the 2-thick road body (y = 1),
// where the vehicle's chassis rests and the props stand.
constexpr float kRoadTop = track::kRoadHalfThickness + track::kStreetDrawableDrop;
constexpr float kRoadBottom = -track::kRoadHalfThickness + track::kStreetDrawableDrop;

ModelMesh buildStraightRoad();
// One side wall, centred on x = 0; the worlds stand it on the edges at x = +-40, y = 3.
ModelMesh buildStraightWall();
// The wall that closes a piece behind the vehicle, across the 80-wide road, centred on z = 0.
ModelMesh buildBackWall();

// Curves in the piece's own frame: `side` +1 for the right curve (about (240, 240)),
// -1 for the left one (about (-240, 240)), its mirror image.
ModelMesh buildCurveRoad(int side);
// Border on the edge nearer the centre of the bend (`inner`) or on the far edge.
ModelMesh buildCurveBorder(int side, bool inner);
// False when the curve's road could not be kept over its floor (then the models are unusable).
bool curveFloorFits();

}  // namespace content
