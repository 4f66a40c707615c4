#version 330 core
// Plain vertex stage for flat-coloured models without shadows or motion blur (the menu's text).
// Writes the same outputs as the lit vertex stage so the fragment stages pair with either.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texCoord;

uniform mat4 model;
uniform mat4 view_proj;
uniform mat3 normalMatrix;
uniform vec4 clipPlane;  // as the lit vertex stage's

out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vTexCoord;
out vec4 vShadowCoord;
out vec4 vCurrentClip;
out vec4 vPreviousClip;
flat out int vHasHistory;

void main() {
  vec4 world = model * vec4(position, 1.0);
  vWorldPosition = world.xyz;
  vNormal = normalMatrix * normal;
  vTexCoord = texCoord;
  vShadowCoord = vec4(0.0);
  vCurrentClip = view_proj * world;
  vPreviousClip = vCurrentClip;
  vHasHistory = 0;
  gl_Position = vCurrentClip;
  gl_ClipDistance[0] = dot(clipPlane, world);
}
