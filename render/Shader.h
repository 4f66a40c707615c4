#pragma once
// GLSL programs built from the source files under Shader/, shared through a cache keyed by the
// file paths. Every failure here is fatal: the message or the driver's log goes to standard
// output and the process exits with status 1.
#include <GL/glew.h>

#include <map>
#include <memory>
#include <string>

// Locations of the uniforms the mesh draw sets, looked up once per program; -1 for a uniform
// the program does not declare (setting it is then a no-op).
struct MeshUniforms {
  explicit MeshUniforms(GLuint program);

  GLint model, viewProj, normalMatrix, camera;
  GLint lightSpace, renderShadow, shadowMap, lightDirection;
  GLint prevMVP, motionBlurEnabled, deltaTime, sceneTexture;
  GLint color, colorTexture;
};

// One linked program and the stage objects it was built from. An absent vertex or fragment
// stage is 0, an absent geometry stage is -1; the stages live as long as the program.
struct Shader {
  GLuint program = 0;
  GLuint vertexShader = 0;
  GLuint fragmentShader = 0;
  GLint geometryShader = -1;

  // Either path may be empty to leave that stage out.
  Shader(const std::string& vertexPath, const std::string& fragmentPath);
  Shader(const std::string& vertexPath, const std::string& fragmentPath,
         const std::string& geometryPath);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // Attaches the present stages and links; fatal with the driver's log on failure.
  void linkProgram();
  // The mesh draw's uniform locations in this program, looked up on first use.
  const MeshUniforms& meshUniforms();

 private:
  void createProgram();

  std::unique_ptr<MeshUniforms> meshUniforms_;
};

// Reads `path`, compiles it as a stage of `stageType` and stores the handle in `stageHandle`.
// Returns only on success.
void compileShaderFile(const std::string& path, GLenum stageType, GLuint& stageHandle);

// Fatal with the driver's log when `program` did not link.
void checkProgramLinked(GLuint program);

// Every cached program, keyed by vertexPath + "/" + fragmentPath (plain concatenation).
extern std::map<std::string, Shader*> shaderCache;
// The shadow pass's program; null until getShadowMapShader is first called.
extern Shader* shadowMapShader;

// The cached two-stage program for this pair, built on first request.
Shader* getShader(std::string vertexPath, std::string fragmentPath);
// "Shader/shadowMapShader.vert" with "Shader/empty.frag", looked up once and remembered.
Shader* getShadowMapShader();
// Deletes every cached program in key order and empties the cache. Called once at shutdown.
void clearShaderCache();
