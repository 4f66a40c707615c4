#version 330 core
// Places each particle in the world; the geometry stage turns it into a sprite.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 direction;
layout(location = 2) in float lifetime;  // part of the life still ahead, 1 to 0; <= 0 unborn

uniform mat4 model;
uniform int shown;  // how many particles this draw shows: the first ones

out Particle {
  vec3 worldPosition;
  float lifetime;
  float variation;  // 0 to 1 over the particles shown, fixed per particle
} particle;

void main() {
  particle.worldPosition = (model * vec4(position, 1.0)).xyz;
  particle.lifetime = lifetime;
  particle.variation = (float(gl_VertexID) + 0.5) / float(max(shown, 1));
  gl_Position = vec4(particle.worldPosition, 1.0);
}
