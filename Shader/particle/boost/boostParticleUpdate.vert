#version 330 core
// One simulation step of the exhaust, captured by transform feedback. Coordinates are the
// particle system's own: +y streams away behind the ship, +z is up, one unit is a fraction of
// a world unit (the ship scales the system down). A particle's lifetime is the part of its life
// still ahead, from 1 at birth down to 0; at or below 0 it is not alive and is drawn as nothing.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 direction;  // velocity, units per second
layout(location = 2) in float lifetime;

uniform float deltaTime;  // simulation step, seconds
uniform float velocity;   // exhaust speed: 5 or 6 idling, 10 to 20 boosting, 0 or less: off

out vec3 newPosition;
out vec3 newDirection;
out float newLifetime;

// These and the spread, the rise and the nozzle radius below bound the plume on the CPU too
// (BoostParticle.h): change them together.
const float kLifeSeconds = 1.4;  // how long a particle streams before it is born again
const float kSpeedPerVelocity = 3.5;
const float kBoostVelocity = 9.0;     // from here on the exhaust is the wide boost plume
const vec3 kNozzle = vec3(6.0, -12.5, 9.0);  // mirrored in x for every second particle

float hash(float n) { return fract(sin(n) * 43758.5453123); }

void main() {
  float remaining = lifetime - deltaTime / kLifeSeconds;
  if (remaining > 0.0) {
    newPosition = position + direction * deltaTime;
    // Hot gas rises a little and slows as it spreads.
    newDirection = direction * (1.0 - 0.35 * deltaTime) + vec3(0.0, 0.0, 6.0 * deltaTime);
    newLifetime = remaining;
    return;
  }
  if (velocity <= 0.0) {
    // Switched off: stays unborn, and is born at a random age once the exhaust starts.
    newPosition = position;
    newDirection = direction;
    newLifetime = -1.0;
    return;
  }

  // Born again. The seed mixes the particle's index with its last state, so every life differs.
  float seed = float(gl_VertexID) * 0.6180339 + dot(position, vec3(12.9898, 78.233, 37.719)) +
               dot(direction, vec3(4.898, 7.23, 0.23));
  float r1 = hash(seed), r2 = hash(seed + 1.7), r3 = hash(seed + 3.1), r4 = hash(seed + 5.3);
  float r5 = hash(seed + 7.9);
  float boosting = clamp((velocity - 6.0) / (kBoostVelocity - 6.0), 0.0, 1.0);

  float spread = mix(0.05, 0.16, boosting);
  float angle = 6.2831853 * r1;
  float radius = spread * sqrt(r2);
  vec3 heading = normalize(vec3(radius * cos(angle), 1.0, radius * sin(angle)));
  float speed = velocity * kSpeedPerVelocity * (0.8 + 0.4 * r3);

  // Unborn particles (the first step) start at a random point of a life, so the stream is
  // even from the start; the rest start at the nozzle, behind by what the step overshot.
  float age = lifetime < -0.5 ? r4 * kLifeSeconds : -remaining * kLifeSeconds;
  float nozzleRadius = mix(0.8, 2.0, boosting) * sqrt(r5);
  vec3 nozzle = vec3(gl_VertexID % 2 == 0 ? kNozzle.x : -kNozzle.x, kNozzle.y, kNozzle.z) +
                vec3(nozzleRadius * cos(angle * 3.0), 0.0, nozzleRadius * sin(angle * 3.0));
  newDirection = heading * speed;
  newPosition = nozzle + newDirection * age;
  newLifetime = 1.0 - age / kLifeSeconds;
}
