#version 330 core
// Text quads: x, y in pixels of the picture, u, v in texels of the glyph's coverage bitmap.
layout(location = 0) in vec4 vertex;

uniform mat4 projection;

out vec2 vTexCoord;

void main() {
  gl_Position = projection * vec4(vertex.xy, 0.0, 1.0);
  vTexCoord = vertex.zw;
}
