#pragma once
// What one pass of a frame draws through, gathered once when the pass begins: which pass it is,
// the camera's matrices and position, the light's matrices and direction, the shadow-map unit,
// the frame time and, for the race screen pass, the view frustum. The mesh draw reads this one
// record instead of recomputing matrix products and frustum planes for every object.
//
// The race renderer (render/RaceRenderer.h) describes each pass of a race frame from the frame's
// own description and hands it to every draw of the pass, down through the scene graph. A screen
// that draws a picture of its own (the title menu) describes its own pass the same way; a plain
// draw() made outside any frame (a test drawing one object) describes one on the spot
// (describeCurrentPass).
#include <GL/glew.h>

#include <glm/glm.hpp>
#include <optional>

#include "measures/ViewDistances.h"
#include "render/ViewFrustum.h"

class Camera;
class Light;

enum class PassKind {
  Plain,         // outside a race (the title menu): lit, no culling, no counting, no blur
  Shadow,        // depth from the light into the shadow map
  SceneTexture,  // the race's off-screen pass: lit, culled as the screen pass, no counting, no blur
  Screen,        // the race's visible pass: lit, culled, counted, motion-blurred
};

// Which objects a lit pass draws at the moment. A pass with a sky draws the objects that are
// opaque all over first, then the sky only where they left the far plane free, then the objects
// that fade into the sky or are translucent, blended over it.
enum class SkyOrder {
  All,        // every object (no sky in this pass, or the sky itself)
  BeforeSky,  // objects wholly opaque (closer than kFadeStart everywhere, alpha 1) and the
              // near part of the other opaque ones (see RenderPass::nearPartPlane)
  OverSky,    // translucent objects, and the rest of those that fade into the sky
};

struct RenderPass {
  PassKind kind = PassKind::Plain;
  SkyOrder skyOrder = SkyOrder::All;

  Camera* camera = nullptr;
  glm::mat4 cameraViewProjection{1.0f};
  glm::vec3 cameraPosition{0.0f};

  // The light of the pass; null for none.
  Light* light = nullptr;
  // Light projection x light view; valid when `light` is set.
  glm::mat4 lightViewProjection{1.0f};
  // The same mapped to shadow-map coordinates in [0, 1].
  glm::mat4 shadowMapProjection{1.0f};
  // Direction of light 0, towards the light, unit length.
  glm::vec3 lightDirection{0.0f};
  int shadowMapUnit = 0;

  // Whether lit draws compare against the shadow map (a light is set and the map is drawn).
  bool shadows = false;

  // Seconds, the race frame's time.
  float frameTime = 0.0f;

  // The camera's culling volume; built for the screen and scene-texture passes.
  std::optional<ViewFrustum> frustum;
  // Whether those passes skip objects outside `frustum`.
  bool culling = true;

  // Screen pass: whether objects mix in the blurred scene, which texture holds it and on which
  // unit, and the picture's size in pixels.
  bool motionBlur = false;
  GLuint blurredSceneTexture = 0;
  int blurredSceneUnit = 0;
  glm::vec2 screenSize{0.0f};

  // A pass with a sky: the plane that cuts an opaque object reaching into the fade band into a
  // near part, drawn before the sky without blending, and the rest, blended over the sky after
  // it. Positive on the camera's side; every visible point there lies closer than kFadeStart.
  // Zero when objects are drawn whole.
  glm::vec4 nearPartPlane{0.0f};
  // Distance from the camera to that plane, world units.
  float nearPartDepth = 0.0f;
};

// The plane in front of `camera`, across its view direction, within which every point the
// camera sees lies closer than `distance`: as far ahead as `distance` reaches along the view
// volume's corner rays. Positive on the camera's side.
glm::vec4 planeWithinDistance(Camera& camera, float distance);

// How far the culling volume reaches from the camera, in world units: as far as the camera sees.
constexpr float kCullingDepth = kFarPlane;

// Describes a pass of `kind` seen through `camera` and lit by `light` (null for none), whose
// shadow map is on `shadowMapUnit`: the camera's and the light's matrices, the light's view
// re-centred on `camera`, and for the screen and scene-texture passes the culling volume. Shadows are on when
// a light is given; the caller sets what else the pass needs.
RenderPass describePass(PassKind kind, Camera& camera, Light* light, int shadowMapUnit, float frameTime);

// The pass of a draw() made outside any frame: an unlit plain pass through activeCamera or, while
// a race is on (raceRenderingActive), an unlit screen pass like the frame's, culled as
// RenderSettings says and mixing in what the race renderer blurred last. A draw that wants a
// light describes its pass with describePass. Without an active camera, a plain pass with no
// camera, through which nothing is drawn but nodes and objects of no mesh.
RenderPass describeCurrentPass();
