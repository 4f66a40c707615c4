#pragma once
// One coloured line segment at a time through "Shader/line.vert" / "Shader/line.frag": the GL
// side of the physics debug drawer (physics/DebugDraw.h), which makes one on its first line, so
// that a physics world needs no GL context until something is drawn. Main thread only, with
// the game's context current.
#include <glm/glm.hpp>

#include "render/GlObject.h"

struct Shader;

class LineRenderer {
 public:
  // Builds the one-segment buffers (vertex and index) and takes the line program from the
  // shader cache.
  LineRenderer();

  // Uploads the two end points `ends` (x, y, z each) and draws them as one line in `colour`,
  // placed by `viewProjection` (model: the identity).
  void draw(const float (&ends)[6], glm::vec3 colour, const glm::mat4& viewProjection);

  GlVertexArray vertexArray;
  GlBuffer vertexBuffer;      // two points of three floats
  GlBuffer indexBuffer;       // the indices 0..5
  Shader* program = nullptr;  // belongs to the shader cache
};
