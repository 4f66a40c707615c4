#version 330 core
// The glyph's coverage (red channel of the texture on unit 0) becomes the alpha of the text colour.
in vec2 vTexCoord;

uniform sampler2D glyph;
uniform vec3 textColor;

layout(location = 0) out vec4 fragColor;

void main() {
  fragColor = vec4(textColor, texture(glyph, vTexCoord).r);
}
