#version 330 core
// Expands each living particle into a square in the view plane, sized in world units: one
// instance per particle, four corners each (a triangle strip). Idling, the particles drawn (an
// eighth of them) show small and faint: a thin trail. Boosting (a fifth of them drawn), larger,
// hot and bright: the plume (every sprite costs fill on a software rasteriser; each is as
// opaque as two and a half overlapping ones, so few of them make it as dense as many would).
// Particles that have not been born, that are nearly clear, that come so close to the camera
// that they would fill the screen, or whose apparent size lies outside this draw's range,
// collapse to a point outside the view and draw nothing.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 direction;
layout(location = 2) in float lifetime;  // part of the life still ahead, 1 to 0; <= 0 unborn

uniform mat4 model;
uniform mat4 view_proj;
uniform vec3 cameraPos;
uniform int boost;
uniform float size;
uniform int shown;  // how many particles this draw shows: the first ones
// Only sprites whose apparent size (half-size over distance) lies in [x, y) are drawn.
uniform vec2 apparentRange;
// The projection's scale of view-space x and y into clip space.
uniform vec2 viewScale;

out vec2 spriteCoord;
flat out vec4 tint;  // colour and opacity of the whole sprite

const float kNearFade = 1.2;  // world units from the camera where a sprite is gone
const float kFarFade = 3.5;   // and where it starts to fade
const float kFaintest = 0.05;  // opacity below which a sprite is left out
// The smog texture's puff lies within this part of the sprite's half-size around its centre
// (the texture is black outside it): the quad covers only that square, so the rasteriser does
// not shade the empty border only to discard it.
const float kPuffExtent = 0.84;
const vec4 kNowhere = vec4(2.0, 2.0, 2.0, 1.0);

void main() {
  spriteCoord = vec2(0.0);
  tint = vec4(0.0);
  gl_Position = kNowhere;
  float life = lifetime;
  if (life <= 0.0) return;
  float variation = (float(gl_InstanceID) + 0.5) / float(max(shown, 1));  // 0 to 1, fixed

  vec3 centre = (model * vec4(position, 1.0)).xyz;
  vec3 toCamera = cameraPos - centre;
  float distance = length(toCamera);
  if (distance < kNearFade) return;
  toCamera /= distance;

  float age = 1.0 - life;
  float halfSize;
  vec4 colour;
  if (boost == 0) {
    halfSize = size * (0.06 + 0.18 * age) * (0.8 + 0.4 * variation);
    vec3 smoke = mix(vec3(0.78, 0.86, 1.0), vec3(0.55, 0.58, 0.62), age);
    colour = vec4(smoke, 0.6 * (1.0 - age) * (1.0 - age));
  } else {
    halfSize = size * (0.11 + 0.4 * age) * (0.8 + 0.4 * variation);
    vec3 core = vec3(1.0, 1.0, 0.92);
    vec3 flame = vec3(1.0, 0.72, 0.28);
    vec3 ember = vec3(0.92, 0.36, 0.12);
    vec3 hot = age < 0.4 ? mix(core, flame, age / 0.4) : mix(flame, ember, (age - 0.4) / 0.6);
    // 1 - age^2 for one sprite, so 1 - age^5 for two and a half.
    colour = vec4(hot, 1.0 - pow(age, 5.0));
  }
  colour.a *= smoothstep(kNearFade, kFarFade, distance);
  // Old idling puffs drift past the camera as large, nearly clear squares: below this opacity
  // they would tint the picture by a few levels at most, yet cost as much fill as the rest of
  // the trail.
  if (colour.a < kFaintest) return;

  float apparent = halfSize / distance;
  if (apparent < apparentRange.x || apparent >= apparentRange.y) return;

  // Corners 0 to 3 of the strip: low-left, low-right, high-left, high-right, laid out in the
  // view plane, so the sprite is an upright rectangle on the screen.
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
  spriteCoord = vec2(0.5) + 0.5 * kPuffExtent * corner;
  tint = colour;
  gl_Position = view_proj * vec4(centre, 1.0);
  gl_Position.xy += corner * (halfSize * kPuffExtent) * viewScale;
}
