#version 330 core
// Depth-only pass into the shadow map: the light's view-projection times the model matrix.
layout(location = 0) in vec3 position;

uniform mat4 model;
uniform mat4 view_proj;

void main() {
  gl_Position = view_proj * model * vec4(position, 1.0);
}
