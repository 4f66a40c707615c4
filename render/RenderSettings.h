#pragma once
// The render switches that the function keys change during a race. Read by the texture
// loader (filters), the view-frustum test (culling) and the race frame (transparency).
#include <GL/glew.h>

// The race's motion blur: as the quality has it (high only), or off or on at any quality.
enum class MotionBlur { AsQuality, Off, On };

struct RenderSettings {
  // Magnification filter of textures created from now on: GL_NEAREST or GL_LINEAR.
  static inline GLint textureFilter = GL_LINEAR;
  // Minification filter of textures created from now on: GL_NEAREST, GL_LINEAR or one of the
  // four mipmap filters.
  static inline GLint mipmapFilter = GL_LINEAR_MIPMAP_LINEAR;
  // Whether the race screen pass skips objects outside the view volume.
  static inline bool cullingEnabled = true;
  // Whether blending is on while a race draws its 3D scene; text is always drawn blended. Kept
  // from one race to the next.
  static inline bool transparencyEnabled = true;
  // Set from the player's settings; the race renderer reads it when it builds its targets.
  static inline MotionBlur motionBlur = MotionBlur::AsQuality;
};
