#version 330 core
// One triangle over the whole target: lays the boost plume, drawn at a lower resolution, over
// the picture.
out vec2 vTexCoord;

void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vTexCoord = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
