#version 330 core
// The blur pass of a race frame: averages the scene texture along the screen motion the scene
// pass wrote for each texel. The result is premultiplied by a mask, 1 where the texel moved and
// 0 where it stood still, which the screen pass's objects mix with their sharp surface.
in vec2 vTexCoord;

uniform sampler2D sceneTexture;
uniform sampler2D motionTexture;  // blur vectors in scene-texture coordinates

out vec4 blurred;

const float kMinBlur = 0.0008;     // shorter motion stays sharp
const int kBlurSamples = 6;        // along the longest blurs
const float kSampleSpacing = 1.5;  // texels between samples, at most

void main() {
  vec2 velocity = texelFetch(motionTexture, ivec2(gl_FragCoord.xy), 0).xy;
  float len = length(velocity);
  // Short blurs take fewer reads and still texels none: the loop's length, unlike an early
  // return, is what spares a software rasteriser the work.
  int samples = 0;
  if (len >= kMinBlur)
    samples = clamp(int(ceil(len * float(textureSize(sceneTexture, 0).x) / kSampleSpacing)) + 1,
                    2, kBlurSamples);
  vec3 sum = vec3(0.0);
  for (int i = 0; i < samples; ++i) {
    float t = float(i) / float(samples - 1) - 0.5;
    sum += textureLod(sceneTexture, clamp(vTexCoord - velocity * t, 0.0, 1.0), 0.0).rgb;
  }
  blurred = samples == 0 ? vec4(0.0) : vec4(sum / float(samples), 1.0);
}
