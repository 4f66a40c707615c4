#version 330 core
// A glyph with a thin outline: the coverage bitmap (red channel of the texture on unit 0) gives
// the text colour's weight, and the most coverage within `outlineTexels` of the fragment gives the
// alpha, so the glyph sits on a rim of the outline colour that reads over any background.
// vTexCoord is in texels of the bitmap and reaches past its edges by the outline's width. A
// filled rectangle is a quad over a one-texel bitmap of full coverage without an outline.
in vec2 vTexCoord;

uniform sampler2D glyph;
uniform vec3 textColor;
uniform vec3 outlineColor;
uniform int outlineTexels;
// The whole quad's weight over the picture: 1 for text, less for a fading line or a see-through
// panel.
uniform float opacity;

layout(location = 0) out vec4 fragColor;

float coverage(ivec2 texel, ivec2 size) {
  if (any(lessThan(texel, ivec2(0))) || any(greaterThanEqual(texel, size))) return 0.0;
  return texelFetch(glyph, texel, 0).r;
}

void main() {
  ivec2 size = textureSize(glyph, 0);
  ivec2 texel = ivec2(floor(vTexCoord));
  float inside = coverage(texel, size);
  float rim = inside;
  int reach = outlineTexels * outlineTexels + 1;
  for (int dy = -outlineTexels; dy <= outlineTexels; ++dy)
    for (int dx = -outlineTexels; dx <= outlineTexels; ++dx)
      if (dx * dx + dy * dy <= reach) rim = max(rim, coverage(texel + ivec2(dx, dy), size));
  fragColor = vec4(mix(outlineColor, textColor, inside), rim * opacity);
}
