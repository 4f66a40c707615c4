#version 330 core
// The boost plume as drawn off-screen: colour already multiplied by its coverage, and the
// coverage in alpha, so blending it with (1, 1 - alpha) gives the picture drawing the sprites
// straight onto it would give.
in vec2 vTexCoord;

uniform sampler2D exhaust;

out vec4 fragColor;

void main() {
  fragColor = texture(exhaust, vTexCoord);
}
