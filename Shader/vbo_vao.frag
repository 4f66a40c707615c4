#version 330 core
// Lit surfaces, textured or (with FLAT_COLOUR, loaded as "Shader/colorShader.frag") of one
// colour whose alpha is kept for half-transparent models: ambient + diffuse + a little specular
// from the scene light, the light's shadow map when one is registered, a fade into the sky near
// the far plane, and the per-object motion blur of a race frame: the scene pass writes each
// pixel's screen motion, the screen pass mixes in the scene texture blurred along it.
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vTexCoord;
in vec4 vShadowCoord;
#ifdef MOTION_VECTORS
in vec4 vCurrentClip;
in vec4 vPreviousClip;
flat in int vHasHistory;
#endif

#ifdef FLAT_COLOUR
uniform vec4 color;
#else
uniform sampler2D color_texture;
#endif
uniform vec3 camera;
uniform vec3 lightDirection;  // unit vector towards the light; zero while no light is set
uniform int renderShadow;
uniform sampler2DShadow shadowMap;
#ifdef MOTION_VECTORS
uniform float deltaTime;  // seconds
#endif
#ifdef MOTION_BLUR
uniform int motionBlurEnabled;
// The scene texture averaged along each texel's motion, premultiplied by its alpha: 1 where the
// texel moved, 0 where it stood still.
uniform sampler2D sceneTexture;
uniform vec2 screenSize;  // pixels
#endif

layout(location = 0) out vec4 fragColor;
#ifdef MOTION_VECTORS
// This pixel's blur vector in scene-texture coordinates (x, y), with the pixel's own alpha so
// that a fading object blends its motion as it blends its colour.
layout(location = 1) out vec4 motionVector;
#endif

const vec3 kDefaultLight = vec3(0.42, 0.82, 0.39);
const float kAmbient = 0.32;
const float kDiffuse = 0.8;
const float kShadowedAmbient = 0.55;  // part of the ambient light left in full shadow
const float kSpecular = 0.22;
const float kFadeStart = FADE_START;  // world units from the camera
const float kFadeEnd = FADE_END;      // just inside the far plane
const float kShadowBias = 0.0002;     // shadow-map depth units
const float kTapSpread = 1.0;         // shadow-map texels from the fragment to each tap
const float kMaxShadowSlope = 4.0;    // depth change per unit of map coordinate, at most
const float kShutter = 1.0 / 60.0;  // exposure time the blur imitates, seconds
const float kMaxBlur = 0.04;        // longest blur, in scene-texture coordinates
const float kBlurWeight = 6.0 / 7.0;  // the blurred scene's share; the sharp surface keeps the rest

vec3 towardsLight() {
  return dot(lightDirection, lightDirection) > 0.25 ? normalize(lightDirection)
                                                    : normalize(kDefaultLight);
}

// Fraction of light reaching the fragment: 1 lit, 0 fully shadowed. Four filtered compares
// around the fragment's place in the shadow map (one in the race's screen and scene-texture
// passes). Each compares with the depth this surface itself has at that tap (its slope across
// the map, taken from the screen-space derivatives), so a sloped surface does not shadow itself
// and needs no large bias that would lift the shadows of low objects off the ground.
float lightVisibility() {
#ifdef WITHOUT_SHADOW_MAP
  return 1.0;
#else
  if (renderShadow != 1) return 1.0;
  vec3 p = vShadowCoord.xyz / vShadowCoord.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  vec2 texel = 1.0 / vec2(textureSize(shadowMap, 0));
  vec3 dx = dFdx(p);
  vec3 dy = dFdy(p);
  float det = dx.x * dy.y - dx.y * dy.x;
  vec2 slope = abs(det) > 1e-14 ? vec2(dy.y * dx.z - dx.y * dy.z, dx.x * dy.z - dy.x * dx.z) / det
                                : vec2(0.0);
  slope = clamp(slope, vec2(-kMaxShadowSlope), vec2(kMaxShadowSlope));
  // The filtered compare also reads the texels next to each tap.
  float reference = p.z - kShadowBias - dot(abs(slope), texel);
#if defined(MOTION_BLUR) || defined(MOTION_VECTORS)
  // The race's screen and scene-texture passes take a single filtered compare. Most of the
  // screen pass's picture moves and takes six sevenths of its colour from the scene texture;
  // there the blur along the motion smooths the shadow's edge as the four taps would. On a
  // software rasteriser the three more compares cost 2 ms of a 33 ms frame at 1280 x 720 in the
  // screen pass, and 1.5 ms in the scene pass, whose many small triangles at its low resolution
  // shade several times as many fragments as it has texels.
  float sum = 4.0 * textureLod(shadowMap, vec3(p.xy, reference), 0.0);
#else
  float sum = 0.0;
  for (int y = -1; y <= 1; y += 2)
    for (int x = -1; x <= 1; x += 2) {
      vec2 offset = vec2(x, y) * kTapSpread * texel;
      sum += textureLod(shadowMap, vec3(p.xy + offset, reference + dot(slope, offset)), 0.0);
    }
#endif
  return mix(0.1, 1.0, sum * 0.25);
#endif
}

// x to the power 32, the shininess: five squarings, which a software rasteriser runs far faster
// than pow's logarithm and exponential.
float shininessPower(float x) {
  x *= x;
  x *= x;
  x *= x;
  x *= x;
  return x * x;
}

vec3 shade(vec3 albedo) {
  vec3 toCamera = camera - vWorldPosition;
  vec3 v = dot(toCamera, toCamera) > 0.0 ? normalize(toCamera) : vec3(0.0, 0.0, 1.0);
  vec3 n = dot(vNormal, vNormal) > 1e-8 ? normalize(vNormal) : v;
  // Light both sides alike: a surface seen from behind is lit as if it faced the viewer.
  if (dot(n, v) < 0.0) n = -n;
  vec3 l = towardsLight();
  // A surface turned away from the light lies in its own shadow, whatever the map says there.
  float visibility = lightVisibility() * smoothstep(0.0, 0.15, dot(n, l));
  float diffuse = max(dot(n, l), 0.0);
  vec3 h = normalize(l + v);
  float specular = diffuse > 0.0 ? shininessPower(max(dot(n, h), 0.0)) : 0.0;
  // A shadowed surface also loses some of its ambient light (what blocks the light also hides
  // part of the sky), which makes the shadow of the low, hovering ship read on the dark road.
  float ambient = kAmbient * mix(kShadowedAmbient, 1.0, visibility);
  return albedo * (ambient + kDiffuse * diffuse * visibility) + vec3(kSpecular * specular * visibility);
}

#ifdef MOTION_VECTORS
// How far the surface moved on screen since the last frame, scaled to the shutter's share of
// the frame time and no longer than kMaxBlur; zero for an object without a previous transform.
vec2 blurVector() {
  if (vHasHistory != 1 || vCurrentClip.w <= 0.0 || vPreviousClip.w <= 0.0) return vec2(0.0);
  vec2 current = vCurrentClip.xy / vCurrentClip.w * 0.5;
  vec2 previous = vPreviousClip.xy / vPreviousClip.w * 0.5;
  vec2 velocity = (current - previous) * clamp(kShutter / max(deltaTime, 1e-4), 0.0, 1.0);
  float len = length(velocity);
  return len > kMaxBlur ? velocity * (kMaxBlur / len) : velocity;
}
#endif

#ifdef MOTION_BLUR
// Mixes the sharp surface with the scene as the blur pass averaged it along the motion there.
// Texels that stood still carry nothing, so a moving surface next to a still one does not take
// on the still one's colour.
vec3 motionBlur(vec3 base) {
  if (motionBlurEnabled != 1) return base;
  vec4 blurred = textureLod(sceneTexture, gl_FragCoord.xy / screenSize, 0.0);
  return base * (1.0 - kBlurWeight * blurred.a) + kBlurWeight * blurred.rgb;
}
#endif

void main() {
#ifdef FLAT_COLOUR
  vec3 albedo = color.rgb;
  float opacity = color.a;
#else
  vec3 albedo = texture(color_texture, vTexCoord).rgb;
  float opacity = 1.0;
#endif
  vec3 lit = shade(albedo);
#ifdef MOTION_BLUR
  lit = motionBlur(lit);
#endif
  float distanceToCamera = length(camera - vWorldPosition);
  float alpha = opacity * (1.0 - smoothstep(kFadeStart, kFadeEnd, distanceToCamera));
  fragColor = vec4(lit, alpha);
#ifdef MOTION_VECTORS
  motionVector = vec4(blurVector(), 0.0, alpha);
#endif
}
