#pragma once
// The measures of the track pieces, in a piece's own frame (y up, road surface body centred on
// y = 0, a straight driven along +z). The worlds build their pieces to them, the generator
// places the pieces by them, and the content generator makes the street models to them.
// Plain constants only: the content generator includes this header without the game's others.

namespace track {

// A straight: 80 wide, 480 long, centred on the piece's origin.
constexpr int kPieceLength = 480;
constexpr int kHalfPieceLength = kPieceLength / 2;
constexpr int kRoadWidth = 80;
constexpr int kHalfRoadWidth = kRoadWidth / 2;

// The road bodies are boxes 2 thick centred on y = 0, so their top face is y = 1.
constexpr float kRoadHalfThickness = 1.0f;
// Road and border drawables are drawn this much lower than their bodies.
constexpr float kStreetDrawableDrop = 0.5f;
// A straight's side walls stand on the road's edges (x = -+40), lifted by this much.
constexpr float kWallLift = 3.0f;

// The curves bend about a centre on the entry line's far side: (-240, 240) for the left curve,
// (+240, 240) for the right one. The centre line has radius 440; the straights' road meets a
// curve between radius 400 and 480.
constexpr float kCurveCentreX = 240.0f;  // the right curve's; the left curve's is -240
constexpr float kCurveCentreZ = 240.0f;
constexpr float kCurveRadius = 440.0f;
constexpr float kCurveInnerRadius = kCurveRadius - kHalfRoadWidth;  // 400
constexpr float kCurveOuterRadius = kCurveRadius + kHalfRoadWidth;  // 480

// The only floor of a curve: six boxes, each 2 thick, laid along the right curve's bend. A turn
// of `degrees` about +y maps the box's x axis to (cos, 0, -sin). The left curve's floor is the
// mirror image in x (same centres with x negated, same extents, angles negated).
struct CurveFloorBox {
  float centreX, centreY, centreZ;
  float halfX, halfY, halfZ;
  float degrees;
};
constexpr int kCurveFloorBoxCount = 6;
constexpr CurveFloorBox kCurveFloorBoxes[kCurveFloorBoxCount] = {
    {200.0f, 0.0f, -190.0f, 40.0f, 1.0f, 50.0f, 0.0f}, {130.0f, 0.0f, -165.0f, 80.0f, 1.0f, 50.0f, 28.0f},
    {0.0f, 0.0f, -73.0f, 100.0f, 1.0f, 50.0f, 43.0f},  {-128.0f, 0.0f, 63.0f, 100.0f, 1.0f, 50.0f, 62.0f},
    {-195.0f, 0.0f, 200.0f, 45.0f, 1.0f, 40.0f, 0.0f}, {-180.0f, 0.0f, 160.0f, 45.0f, 1.0f, 20.0f, -25.0f},
};

}  // namespace track
