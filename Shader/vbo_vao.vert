#version 330 core
// Mesh vertex stage of the lit programs: world-space position and normal for lighting, the
// shadow-map coordinates of the vertex, and (compiled with MOTION_VECTORS, for the race's
// scene pass) the current and previous clip positions that give each pixel its screen motion.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texCoord;

uniform mat4 model;
uniform mat4 view_proj;
uniform mat3 normalMatrix;
uniform mat4 M_Vl_Pl_L;  // bias x light projection x light view x model
uniform mat4 prevMVP;    // projection x view x model of the previous screen pass
// World-space plane that cuts a draw in two while clip distance 0 is enabled: what lies on its
// negative side is not drawn.
uniform vec4 clipPlane;

out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vTexCoord;
out vec4 vShadowCoord;
#ifdef MOTION_VECTORS
out vec4 vCurrentClip;
out vec4 vPreviousClip;
// 1 when prevMVP holds a real previous transform (a new object starts with the identity).
flat out int vHasHistory;
#endif

void main() {
  vec4 world = model * vec4(position, 1.0);
  vWorldPosition = world.xyz;
  vNormal = normalMatrix * normal;
  vTexCoord = texCoord;
  vShadowCoord = M_Vl_Pl_L * vec4(position, 1.0);
  gl_Position = view_proj * world;
  gl_ClipDistance[0] = dot(clipPlane, world);
#ifdef MOTION_VECTORS
  vCurrentClip = gl_Position;
  vPreviousClip = prevMVP * vec4(position, 1.0);
  vHasHistory = prevMVP == mat4(1.0) ? 0 : 1;
#endif
}
