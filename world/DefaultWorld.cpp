/*
 * Builds the street pieces from textured models with collision shapes and holds the sky. The
 * public build methods only add the default images; the work is done in buildTexturedStraight and
 * buildTexturedCurve, which derived worlds can call with images of their own. The current sky is
 * reached through the skyBox pointer, while ownSky_ keeps the world's own sky alive whatever
 * skyBox points to.
 */
#include "world/DefaultWorld.h"

#include "base/Sound.h"
#include "base/TypeTag.h"
#include "measures/TrackMeasures.h"
#include "physics/PhysicsObject.h"
#include "render/MeshSceneObject.h"
#include "scene/SceneNode.h"
#include "world/StreetPieces.h"

namespace {

const char* const kRoadTexture = "Textures/ground_street_with_lines_dark.png";
const char* const kWallTexture = "Textures/Street/StreetStraight2.png";

}  // namespace

DefaultWorld::DefaultWorld() : DefaultWorld("Textures/skybox_big_moon.png") {}

// The sky is made right here, so a GL context must exist by now. skyBox is a plain pointer to it
// and frees nothing.
DefaultWorld::DefaultWorld(const std::string& skyTexture)
    : ownSky_(std::make_unique<tavo::Scene::TexturedMeshSceneObject>(
          street::kSkyModel, glm::mat4(1.0f), street::kVertexShader, street::kSkyFragmentShader,
          skyTexture)) {
  skyBox = ownSky_.get();
}

// Defined here because deleting ownSky_ needs the full sky type, which the header only declares.
DefaultWorld::~DefaultWorld() = default;

void DefaultWorld::buildStraight(SceneNode* node) { buildTexturedStraight(node, kRoadTexture, kWallTexture); }

void DefaultWorld::buildCurveLeft(SceneNode* node) {
  buildTexturedCurve(node, true, kRoadTexture, kWallTexture);
}

void DefaultWorld::buildCurveRight(SceneNode* node) {
  buildTexturedCurve(node, false, kRoadTexture, kWallTexture);
}

// The road goes in first and stays at the node's origin, as GameWorld requires of the first body;
// only the walls are moved. btBoxShape takes half extents, hence the halved measures.
void DefaultWorld::buildTexturedStraight(SceneNode* node, const std::string& roadTexture,
                                         const std::string& wallTexture) {
  const btVector3 roadHalfExtents(track::kHalfRoadWidth, track::kRoadHalfThickness, track::kHalfPieceLength);
  street::addStreetObject(node,
                          street::texturedDrawable("Geometry/Street/StreetStraightNew.obj", roadTexture),
                          new btBoxShape(roadHalfExtents), TypeTag::Street, true);
  for (const float side : {-1.0f, 1.0f}) {
    ManagedPhysicsObject* wall = street::addStreetObject(
        node, street::texturedDrawable("Geometry/Street/StreetStraight_Wall.obj", wallTexture), nullptr,
        TypeTag::SideWall, false);
    // With a half width of 40 this gives x = -40 and then +40.
    wall->translate(glm::vec3(side * track::kHalfRoadWidth, track::kWallLift, 0.0f));
  }
}

void DefaultWorld::buildTexturedCurve(SceneNode* node, bool left, const std::string& roadTexture,
                                      const std::string& borderTexture) {
  const std::string road =
      left ? "Geometry/Street/StreetCurveLeftNewLine.obj" : "Geometry/Street/StreetCurveRightNewLine.obj";
  const std::string firstBorder = left ? "Geometry/Street/StreetCurveLeftNewLine_borderLeft.obj"
                                       : "Geometry/Street/StreetCurveRightNewLine_borderLeft22.obj";
  const std::string secondBorder = left ? "Geometry/Street/StreetCurveLeftNewLine_borderRight22.obj"
                                        : "Geometry/Street/StreetCurveRightNewLine_borderRight22.obj";
  street::addStreetObject(node, street::texturedDrawable(road, roadTexture),
                          street::makeCurveFloorShape(left), TypeTag::Street, true);
  // The same path goes in twice, as the picture and as the source of the collision triangles, so
  // the two cannot drift apart.
  street::addCurveBorder(node, street::texturedDrawable(firstBorder, borderTexture), firstBorder);
  street::addCurveBorder(node, street::texturedDrawable(secondBorder, borderTexture), secondBorder);
}

void DefaultWorld::setSkyBox(tavo::Scene::TexturedMeshSceneObject* sky) { skyBox = sky; }

tavo::Scene::TexturedMeshSceneObject* DefaultWorld::getSkyBox() { return skyBox; }

int DefaultWorld::getMusicStream() { return DefaultWorldMusic; }

int DefaultWorld::getWorldId() { return 1; }
