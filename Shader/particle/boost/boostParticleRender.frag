#version 330 core
// A puff of the smog texture (grey on black: its brightness is its density) in the sprite's
// tint. Empty corners are discarded, so the sprites stay round even with blending switched off.
in vec2 spriteCoord;
flat in vec4 tint;

uniform sampler2D tex;

out vec4 fragColor;

void main() {
  float density = texture(tex, spriteCoord).r;
  float alpha = tint.a * density;
  if (alpha < 0.01) discard;
  fragColor = vec4(tint.rgb * (0.75 + 0.35 * density), alpha);
}
