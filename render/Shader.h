#pragma once
// GLSL programs built from the source files under Shader/, shared through a cache keyed by the
// file paths. Every failure here is fatal: the message or the driver's log goes to standard
// output, a driver's log followed by a line naming the file(s) it is about, and the process exits
// with status 1.
#include <GL/glew.h>

#include <map>
#include <memory>
#include <string>

#include "render/GlObject.h"

// Locations of the uniforms the mesh draw sets, looked up once per program; -1 for a uniform
// the program does not declare (setting it is then a no-op).
struct MeshUniforms {
  explicit MeshUniforms(GLuint program);

  GLint model, viewProj, normalMatrix, camera;
  GLint lightSpace, renderShadow, shadowMap, lightDirection;
  GLint prevMVP, motionBlurEnabled, deltaTime, sceneTexture, screenSize;
  GLint color, colorTexture, clipPlane;
};

// A preprocessor name defined at the top of a program's stages.
struct ShaderDefine {
  std::string name;
};

// One linked program and the stage objects it was built from, all owned: destroying the Shader
// deletes them. An absent stage holds no object (0); the stages live as long as the program.
struct Shader {
  GlProgram program;
  GlShaderStage vertexShader;
  GlShaderStage fragmentShader;
  GlShaderStage geometryShader;

  // Either path may be empty to leave that stage out. A non-empty `define` is defined (as
  // "#define <name>") at the top of both stages.
  Shader(const std::string& vertexPath, const std::string& fragmentPath, const ShaderDefine& define = {});
  Shader(const std::string& vertexPath, const std::string& fragmentPath, const std::string& geometryPath);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // Attaches the present stages and links; fatal with the driver's log on failure.
  void linkProgram();

  // The source files of the stages in the order they were given, joined by "', '" (a failed
  // link quotes them as one list).
  std::string files;
  // The mesh draw's uniform locations in this program, looked up on first use.
  const MeshUniforms& meshUniforms();

 private:
  void createProgram();

  std::unique_ptr<MeshUniforms> meshUniforms_;
};

// Reads `path`, compiles it as a stage of `stageType` and stores the stage in `stage`. Right
// after the #version line every stage gets FAR_PLANE, FADE_START and FADE_END (see
// measures/ViewDistances.h) and, when not empty, `define`. "Shader/colorShader.frag" has no file of
// its own: it is "Shader/vbo_vao.frag" with FLAT_COLOUR defined. Returns only on success.
void compileShaderFile(const std::string& path, GLenum stageType, GlShaderStage& stage,
                       const std::string& define = "");

// Fatal with the driver's log, and a line naming `files`, when `program` did not link.
void checkProgramLinked(GLuint program, const std::string& files);

// Programs linked so far in this process (cached or not): every link is checked by
// checkProgramLinked, which counts it. The tests read it to prove that a race links nothing once
// it runs.
int programsLinked();

// Every cached program, keyed by vertexPath + "/" + fragmentPath (plain concatenation), and
// the forms compiled with a define under that key + "#" + the define's name. Written by the
// getters below and releaseShaders; the tests read it (and set it aside to start empty).
extern std::map<std::string, Shader*> shaderCache;

// A lit stage keeps what only one pass of a race frame needs between "#ifdef NAME" and
// "#endif", so that the other passes do not pay for it: a software rasteriser runs both sides
// of a branch, even one a uniform decides. MOTION_BLUR: the screen pass's read of the blurred
// scene texture. MOTION_VECTORS: the scene pass's second output, each pixel's screen motion.
constexpr const char* kMotionBlurDefine = "MOTION_BLUR";
constexpr const char* kMotionVectorsDefine = "MOTION_VECTORS";
// WITHOUT_SHADOW_MAP: the lit stage without its shadow-map reads, for passes that draw no shadow
// map (the Low quality's screen pass), which would otherwise run them and throw them away.
constexpr const char* kWithoutShadowMapDefine = "WITHOUT_SHADOW_MAP";
// The shadow pass's program; null until getShadowMapShader is first called. Written by
// getShadowMapShader and releaseShaders; the tests read it (and set it aside with the cache).
extern Shader* shadowMapShader;

// The cached two-stage program for this pair, built on first request.
Shader* getShader(std::string vertexPath, std::string fragmentPath);
// The pair compiled with `define` defined when the fragment stage names it, else the plain
// program of getShader. Cached like getShader.
Shader* getShaderVariant(const std::string& vertexPath, const std::string& fragmentPath, const char* define);
// getShaderVariant with MOTION_BLUR and with MOTION_VECTORS.
Shader* getMotionBlurShader(const std::string& vertexPath, const std::string& fragmentPath);
Shader* getMotionVectorShader(const std::string& vertexPath, const std::string& fragmentPath);
// "Shader/shadowMapShader.vert" with "Shader/empty.frag", looked up once and remembered.
Shader* getShadowMapShader();
// Deletes every cached program in key order and empties the cache. Called once at shutdown.
void clearShaderCache();
