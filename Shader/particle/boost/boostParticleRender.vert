#version 330 core
// Places each particle in the world; the geometry stage turns it into a sprite.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 direction;
layout(location = 2) in float lifetime;  // part of the life still ahead, 1 to 0; <= 0 unborn

uniform mat4 model;

out Particle {
  vec3 worldPosition;
  float lifetime;
  float variation;  // 0 to 1, fixed per particle
} particle;

void main() {
  particle.worldPosition = (model * vec4(position, 1.0)).xyz;
  particle.lifetime = lifetime;
  particle.variation = fract(float(gl_VertexID) * 0.754877666);
  gl_Position = vec4(particle.worldPosition, 1.0);
}
