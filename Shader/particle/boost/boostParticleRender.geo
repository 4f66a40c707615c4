#version 330 core
// Expands a living particle into a square facing the camera, in world units. Idling, the
// particles drawn (an eighth of them) show small and faint: a thin trail. Boosting (half of
// them drawn), larger, hot and bright: the plume (every sprite costs fill on a software
// rasteriser, and half of them already make it dense). Particles that have not been born, or
// that come so close to the camera that they would fill the screen, show nothing.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

in Particle {
  vec3 worldPosition;
  float lifetime;
  float variation;
} particle[];

uniform mat4 view_proj;
uniform vec3 cameraPos;
uniform int boost;
uniform float size;

out vec2 spriteCoord;
out vec4 tint;  // colour and opacity of the whole sprite

const float kNearFade = 1.2;  // world units from the camera where a sprite is gone
const float kFarFade = 3.5;   // and where it starts to fade
const float kFaintest = 0.05;  // opacity below which a sprite is left out
// The smog texture's puff lies within this part of the sprite's half-size around its centre
// (the texture is black outside it): the quad covers only that square, so the rasteriser does
// not shade the empty border only to discard it.
const float kPuffExtent = 0.84;

void main() {
  float life = particle[0].lifetime;
  if (life <= 0.0) return;
  float variation = particle[0].variation;  // 0 to 1 over the particles drawn

  vec3 centre = particle[0].worldPosition;
  vec3 toCamera = cameraPos - centre;
  float distance = length(toCamera);
  if (distance < kNearFade) return;
  toCamera /= distance;

  float age = 1.0 - life;
  float halfSize;
  if (boost == 0) {
    halfSize = size * (0.06 + 0.18 * age) * (0.8 + 0.4 * variation);
    vec3 smoke = mix(vec3(0.78, 0.86, 1.0), vec3(0.55, 0.58, 0.62), age);
    tint = vec4(smoke, 0.6 * (1.0 - age) * (1.0 - age));
  } else {
    halfSize = size * (0.11 + 0.4 * age) * (0.8 + 0.4 * variation);
    vec3 core = vec3(1.0, 1.0, 0.92);
    vec3 flame = vec3(1.0, 0.72, 0.28);
    vec3 ember = vec3(0.92, 0.36, 0.12);
    vec3 colour = age < 0.4 ? mix(core, flame, age / 0.4) : mix(flame, ember, (age - 0.4) / 0.6);
    tint = vec4(colour, 1.0 - age * age);
  }
  tint.a *= smoothstep(kNearFade, kFarFade, distance);
  // Old idling puffs drift past the camera as large, nearly clear squares: below this opacity
  // they would tint the picture by a few levels at most, yet cost as much fill as the rest of
  // the trail.
  if (tint.a < kFaintest) return;

  vec3 up = abs(toCamera.y) > 0.99 ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0);
  vec3 right = normalize(cross(up, toCamera)) * (halfSize * kPuffExtent);
  vec3 above = normalize(cross(toCamera, right)) * (halfSize * kPuffExtent);
  float low = 0.5 - 0.5 * kPuffExtent;
  float high = 0.5 + 0.5 * kPuffExtent;

  spriteCoord = vec2(low, low);
  gl_Position = view_proj * vec4(centre - right - above, 1.0);
  EmitVertex();
  spriteCoord = vec2(high, low);
  gl_Position = view_proj * vec4(centre + right - above, 1.0);
  EmitVertex();
  spriteCoord = vec2(low, high);
  gl_Position = view_proj * vec4(centre - right + above, 1.0);
  EmitVertex();
  spriteCoord = vec2(high, high);
  gl_Position = view_proj * vec4(centre + right + above, 1.0);
  EmitVertex();
  EndPrimitive();
}
