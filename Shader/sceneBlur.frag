#version 330 core
// The blur pass of a race frame: averages the scene texture along the screen motion the scene
// pass wrote for each texel. The result is premultiplied by a mask, 1 where the texel moved and
// 0 where it stood still, which the screen pass's objects mix with their sharp surface.
in vec2 vTexCoord;

uniform sampler2D sceneTexture;
uniform sampler2D motionTexture;  // blur vectors in scene-texture coordinates

out vec4 blurred;

// Motion shorter than about one texel of this texture stays sharp: below that the blur would
// only trade the sharp surface for the coarser texture's copy of it.
const float kMinBlurTexels = 1.0;
const int kBlurSamples = 6;     // evenly along the motion, centred on the texel

void main() {
  vec2 velocity = texelFetch(motionTexture, ivec2(gl_FragCoord.xy), 0).xy;
  // A fixed number of reads: on a software rasteriser a loop of varying length costs more
  // than the reads it saves.
  vec3 sum = vec3(0.0);
  for (int i = 0; i < kBlurSamples; ++i) {
    float t = float(i) / float(kBlurSamples - 1) - 0.5;
    sum += textureLod(sceneTexture, clamp(vTexCoord - velocity * t, 0.0, 1.0), 0.0).rgb;
  }
  float texels = length(velocity * vec2(textureSize(motionTexture, 0)));
  blurred = texels < kMinBlurTexels ? vec4(0.0) : vec4(sum / float(kBlurSamples), 1.0);
}
