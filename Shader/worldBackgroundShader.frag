#version 330 core
// Backgrounds: the sky boxes and the menu's welcome panel show their texture unlit, exactly as
// painted. Paired with the plain vertex stage, the menu's text models show their flat colour
// with a soft shading that keeps the extruded letters readable.
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vTexCoord;

uniform sampler2D color_texture;
// Set only by coloured objects; a textured object's program keeps this zero alpha.
uniform vec4 color = vec4(0.0);

layout(location = 0) out vec4 fragColor;
// The race's scene pass also keeps each pixel's screen motion; nothing here is blurred.
layout(location = 1) out vec4 motionVector;

const vec3 kTextLight = vec3(0.35, 0.45, 0.82);

void main() {
  motionVector = vec4(0.0);
  if (color.a > 0.0) {
    vec3 n = dot(vNormal, vNormal) > 1e-8 ? normalize(vNormal) : vec3(0.0, 0.0, 1.0);
    float facing = abs(dot(n, normalize(kTextLight)));
    fragColor = vec4(color.rgb * (0.7 + 0.3 * facing), color.a);
  } else {
    fragColor = vec4(texture(color_texture, vTexCoord).rgb, 1.0);
  }
}
