#pragma once
// The default world: textured road and walls under a moonlit sky. Also the base of the bright
// and hell worlds, which share its sky-box accessors and destructor.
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
  // The world owns its sky: a new one replaces and deletes the one it had.
  void setSkyBox(tavo::Scene::TexturedMeshSceneObject* sky) override;
  tavo::Scene::TexturedMeshSceneObject* getSkyBox() override;
  // DefaultWorldMusic.
  int getMusicStream() override;
  // 1.
  int getWorldId() override;

  // Drawn as the sky while this world is current; made by the world, deleted with it.
  tavo::Scene::TexturedMeshSceneObject* skyBox = nullptr;

 protected:
  // For the derived worlds: the same world with another sky image.
  explicit DefaultWorld(const std::string& skyTexture);

  // The default pieces with the road and wall (or border) images given; the hell world builds
  // the same pieces re-textured.
  void buildTexturedStraight(SceneNode* node, const std::string& roadTexture, const std::string& wallTexture);
  void buildTexturedCurve(SceneNode* node, bool left, const std::string& roadTexture,
                          const std::string& borderTexture);
};
