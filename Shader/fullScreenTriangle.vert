#version 330 core
// One triangle that covers the whole target, texture coordinates 0 to 1 across it: the stage of
// the passes that shade every pixel of a target once (the blur pass, laying the boost plume
// over the picture).
out vec2 vTexCoord;

void main() {
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vTexCoord = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
