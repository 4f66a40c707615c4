/*
 * Hands one pair of road and wall images to the shared textured builders, so its straights and
 * curves differ only in shape.
 */
#include "world/HellWorld.h"

#include "base/Sound.h"

namespace {

const char* const kRoadTexture = "Textures/ground_street_with_lines_dark_hell.png";
const char* const kWallTexture = "Textures/Street/ground_street_with_lines_dark_hell.png";

}  // namespace

HellWorld::HellWorld() : DefaultWorld("Textures/skyboxes/skybox_hell.png") {}

void HellWorld::buildStraight(SceneNode* node) { buildTexturedStraight(node, kRoadTexture, kWallTexture); }

void HellWorld::buildCurveLeft(SceneNode* node) {
  buildTexturedCurve(node, true, kRoadTexture, kWallTexture);
}

void HellWorld::buildCurveRight(SceneNode* node) {
  buildTexturedCurve(node, false, kRoadTexture, kWallTexture);
}

int HellWorld::getMusicStream() { return HellWorldMusic; }

// Mapgenerator::switchWorld tells worlds apart by this id, so it must differ from the others'.
int HellWorld::getWorldId() { return 3; }
