#pragma once
// The default world: textured road and walls under a moonlit sky. Also the base of the bright
// and hell worlds, which share its sky-box accessors and destructor.
#include <memory>
#include <string>

#include "world/GameWorld.h"

class DefaultWorld : public GameWorld {
 public:
  // Builds the sky box with "Textures/skybox_big_moon.png".
  DefaultWorld();
  ~DefaultWorld() override;

  // Road (box 40 x 1 x 240, drawn 0.5 lower) and the two side walls at x = -40 and +40, lifted
  // by 3, colliding with the wall model's convex hull.
  void buildStraight(SceneNode* node) override;
  // Road on the six-box floor, then the two borders colliding with their exact triangles.
  void buildCurveLeft(SceneNode* node) override;
  void buildCurveRight(SceneNode* node) override;
  // Only stores `sky` as the one drawn from now on: it stays its maker's. The sky the world made
  // itself lives as long as the world, so a camera still holding it never holds a freed object.
  void setSkyBox(tavo::Scene::TexturedMeshSceneObject* sky) override;
  tavo::Scene::TexturedMeshSceneObject* getSkyBox() override;
  // DefaultWorldMusic.
  int getMusicStream() override;
  // 1.
  int getWorldId() override;

  // Drawn as the sky while this world is current: the world's own unless setSkyBox gave another.
  tavo::Scene::TexturedMeshSceneObject* skyBox = nullptr;

 protected:
  // For the derived worlds: the same world with another sky image.
  explicit DefaultWorld(const std::string& skyTexture);

  // The default pieces with the road and wall (or border) images given; the hell world builds
  // the same pieces re-textured.
  void buildTexturedStraight(SceneNode* node, const std::string& roadTexture, const std::string& wallTexture);
  void buildTexturedCurve(SceneNode* node, bool left, const std::string& roadTexture,
                          const std::string& borderTexture);

 private:
  // The sky the world made; deleted with the world.
  std::unique_ptr<tavo::Scene::TexturedMeshSceneObject> ownSky_;
};
