#version 330 core
// The portal ring: its texture as a glowing surface, brightened towards the silhouette so the
// ring reads as energy rather than stone, with the lit surfaces' fade near the far plane.
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vTexCoord;

uniform sampler2D color_texture;
uniform vec3 camera;

layout(location = 0) out vec4 fragColor;
// The race's scene pass also keeps each pixel's screen motion; nothing here is blurred.
layout(location = 1) out vec4 motionVector;

const vec3 kGlow = vec3(0.55, 0.85, 1.0);
const float kFadeStart = FADE_START;
const float kFadeEnd = FADE_END;

void main() {
  motionVector = vec4(0.0);
  vec3 base = texture(color_texture, vTexCoord).rgb;
  vec3 toCamera = camera - vWorldPosition;
  vec3 v = dot(toCamera, toCamera) > 0.0 ? normalize(toCamera) : vec3(0.0, 0.0, 1.0);
  vec3 n = dot(vNormal, vNormal) > 1e-8 ? normalize(vNormal) : v;
  float rim = 1.0 - abs(dot(n, v));
  vec3 glow = kGlow * (0.25 + 0.9 * rim * rim);
  vec3 color = base * 1.15 + glow * (0.4 + 0.6 * max(max(base.r, base.g), base.b));
  float alpha = 1.0 - smoothstep(kFadeStart, kFadeEnd, length(toCamera));
  fragColor = vec4(min(color, vec3(1.0)), alpha);
}
