/*
 * Builds the bright street pieces by giving street::addStreetObject and street::addCurveBorder a
 * drawable and a collision shape chosen separately. The visible model and the one collided with
 * can therefore differ, which the curves use. Sky handling comes from DefaultWorld, whose
 * constructor gets another image here.
 */
#include "world/BrightWorld.h"

#include "base/Sound.h"
#include "base/TypeTag.h"
#include "measures/TrackMeasures.h"
#include "physics/PhysicsObject.h"
#include "render/MeshSceneObject.h"
#include "scene/SceneNode.h"
#include "world/StreetPieces.h"

BrightWorld::BrightWorld() : DefaultWorld("Textures/skyboxes/skybox_bluesky.png") {}

void BrightWorld::buildStraight(SceneNode* node) {
  const btVector3 roadHalfExtents(track::kHalfRoadWidth, track::kRoadHalfThickness, track::kHalfPieceLength);
  street::addStreetObject(node, street::brightDrawable("Geometry/Street/StreetStraightNewPlane.obj"),
                          new btBoxShape(roadHalfExtents), TypeTag::Street, true);
  // One wall model serves both sides, moved to minus and plus half the road width.
  for (const float side : {-1.0f, 1.0f}) {
    ManagedPhysicsObject* wall =
        street::addStreetObject(node, street::brightDrawable("Geometry/Street/StreetStraight_WallPlane.obj"),
                                nullptr, TypeTag::SideWall, false);
    wall->translate(glm::vec3(side * track::kHalfRoadWidth, track::kWallLift, 0.0f));
  }
}

void BrightWorld::buildCurveLeft(SceneNode* node) { buildBrightCurve(node, true); }

void BrightWorld::buildCurveRight(SceneNode* node) { buildBrightCurve(node, false); }

// Only the flag separates the two curves: it picks four model paths and the floor shape. The
// undrawn border goes first, so it is the body that GameWorld wants at the node's origin.
void BrightWorld::buildBrightCurve(SceneNode* node, bool left) {
  const std::string undrawnBorder = left ? "Geometry/Street/StreetCurveLeftNewLine_borderLeft.obj"
                                         : "Geometry/Street/StreetCurveRightNewLine_borderLeft.obj";
  const std::string drawnBorderShape = left ? "Geometry/Street/StreetCurveLeftNewLine_borderRight22.obj"
                                            : "Geometry/Street/StreetCurveRightNewLine_borderRight.obj";
  const std::string borders = left ? "Geometry/Street/StreetCurveLeftNewPlaneBorder.obj"
                                   : "Geometry/Street/StreetCurveRightNewPlaneBorder.obj";
  const std::string road =
      left ? "Geometry/Street/StreetCurveLeftNewPlane.obj" : "Geometry/Street/StreetCurveRightNewPlane.obj";
  street::addCurveBorder(node, nullptr, undrawnBorder);
  // One model is drawn while the triangles come from another, so changing the picture leaves the
  // collision as it was.
  street::addCurveBorder(node, street::brightDrawable(borders), drawnBorderShape);
  street::addStreetObject(node, street::brightDrawable(road), street::makeCurveFloorShape(left),
                          TypeTag::Street, true);
}

int BrightWorld::getMusicStream() { return BrightWorldMusic; }

int BrightWorld::getWorldId() { return 2; }
