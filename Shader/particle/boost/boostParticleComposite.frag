#version 330 core
// The boost plume as drawn off-screen: colour already multiplied by its coverage, and the
// coverage in alpha, so blending it with (1, 1 - alpha) gives the picture drawing the sprites
// straight onto it would give. The big puffs near the camera (the coarse target) lie over the
// small ones at the nozzles (the fine target).
in vec2 vTexCoord;

uniform sampler2D fine;
uniform sampler2D coarse;

out vec4 fragColor;

void main() {
  vec4 near = texture(coarse, vTexCoord);
  fragColor = near + texture(fine, vTexCoord) * (1.0 - near.a);
}
