#include "render/MeshSceneObject.h"

#include <GL/glew.h>

#include <glm/gtc/type_ptr.hpp>

#include "render/Camera.h"
#include "render/Light.h"
#include "render/Mesh.h"
#include "render/SceneTarget.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/ViewFrustum.h"

bool shadowPassActive = false;
Light* lights[3] = {nullptr, nullptr, nullptr};
int currentLightIndex = 0;
int shadowMapUnits[3] = {0, 0, 0};
bool raceRenderingActive = false;
bool sceneTexturePass = false;
int sceneTextureUnit = 0;
float lastFrameTime = 0.0f;
int drawnObjects = 0;

namespace {

// Depth to which the culling volume reaches, in world units.
constexpr float kCullingDepth = 500.0f;

// Maps clip coordinates in [-1, 1] to shadow-map coordinates in [0, 1].
const glm::mat4 kShadowBias(0.5f, 0.0f, 0.0f, 0.0f,  //
                            0.0f, 0.5f, 0.0f, 0.0f,  //
                            0.0f, 0.0f, 0.5f, 0.0f,  //
                            0.5f, 0.5f, 0.5f, 1.0f);

GLint uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

void setMat4(GLuint program, const char* name, const glm::mat4& value) {
  glUniformMatrix4fv(uniform(program, name), 1, GL_FALSE, glm::value_ptr(value));
}

void setInt(GLuint program, const char* name, int value) {
  glUniform1i(uniform(program, name), value);
}

}  // namespace

namespace tavo {
namespace Scene {

MeshSceneObject::MeshSceneObject(const std::string& meshPath, const glm::mat4& modelMatrix,
                                 const std::string& vertexShaderPath,
                                 const std::string& fragmentShaderPath)
    : SceneObject(modelMatrix), prevMVP(1.0f) {
  shader = getShader(vertexShaderPath, fragmentShaderPath);
  mesh = getMesh(meshPath);
}

MeshSceneObject::~MeshSceneObject() = default;

void MeshSceneObject::draw() {
  if (!visible) return;

  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(modelMatrix)));
  const glm::vec3 cameraPosition = glm::vec3(activeCamera->worldMatrix * glm::vec4(0, 0, 0, 1));
  Light* light = lights[currentLightIndex];

  GLuint program = 0;
  glm::mat4 viewProjection(1.0f);
  if (shadowPassActive) {
    program = getShadowMapShader()->program;
    glUseProgram(program);
    viewProjection = light->getProjectionMatrix() * light->getViewMatrix();
  } else {
    program = shader->program;
    glUseProgram(program);
    viewProjection = activeCamera->getProjectionMatrix() * activeCamera->getViewMatrix();
    glUniformMatrix3fv(uniform(program, "normalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform3fv(uniform(program, "camera"), 1, glm::value_ptr(cameraPosition));
  }

  setMat4(program, "model", modelMatrix);
  setMat4(program, "view_proj", viewProjection);

  if (!shadowPassActive && light != nullptr) {
    const glm::mat4 lightSpace =
        kShadowBias * light->getProjectionMatrix() * light->getViewMatrix() * modelMatrix;
    setMat4(program, "M_Vl_Pl_L", lightSpace);
    setInt(program, "renderShadow", 1);
    setInt(program, "shadowMap", shadowMapUnits[currentLightIndex]);
    const glm::vec3 direction = lights[0]->getDirection();
    glUniform3fv(uniform(program, "lightDirection"), 1, glm::value_ptr(direction));
  } else {
    setInt(program, "renderShadow", 0);
    setInt(program, "shadowMap", shadowMapUnits[currentLightIndex]);
  }

  if (!shadowPassActive && raceRenderingActive && !sceneTexturePass) {
    const glm::mat4 projection = activeCamera->getProjectionMatrix();
    const glm::mat4 view = activeCamera->getViewMatrix();
    const ViewFrustum frustum(projection, view, kCullingDepth);
    const float radius = mesh->subMeshes.empty() ? 0.0f : mesh->subMeshes[0]->boundingRadius;
    if (!frustum.isBoxVisible(getPosition(), radius)) {
      prevMVP = projection * view * modelMatrix;
      return;
    }
    ++drawnObjects;
    setMat4(program, "prevMVP", prevMVP);
    setInt(program, "motionBlurEnabled", 1);
    glUniform1f(uniform(program, "deltaTime"), lastFrameTime);
    bindSceneTexture();
    setInt(program, "sceneTexture", sceneTextureUnit);
    prevMVP = projection * view * modelMatrix;
  }

  if (sceneTexturePass || !raceRenderingActive) setInt(program, "motionBlurEnabled", 0);

  mesh->draw();
}

btBvhTriangleMeshShape* MeshSceneObject::getTriangleMeshShape() {
  return mesh->subMeshes.empty() ? nullptr : mesh->subMeshes[0]->triangleMeshShape;
}

btConvexHullShape* MeshSceneObject::getConvexHullShape() {
  return mesh->subMeshes.empty() ? nullptr : mesh->subMeshes[0]->convexHullShape;
}

void MeshSceneObject::hide() { visible = false; }

void MeshSceneObject::show() { visible = true; }

ColoredMeshSceneObject::ColoredMeshSceneObject(const std::string& meshPath,
                                               const glm::mat4& modelMatrix,
                                               const std::string& vertexShaderPath,
                                               const std::string& fragmentShaderPath, float r,
                                               float g, float b)
    : ColoredMeshSceneObject(meshPath, modelMatrix, vertexShaderPath, fragmentShaderPath, r, g, b,
                             1.0f) {}

ColoredMeshSceneObject::ColoredMeshSceneObject(const std::string& meshPath,
                                               const glm::mat4& modelMatrix,
                                               const std::string& vertexShaderPath,
                                               const std::string& fragmentShaderPath, float r,
                                               float g, float b, float a)
    : MeshSceneObject(meshPath, modelMatrix, vertexShaderPath, fragmentShaderPath),
      color(r, g, b, a) {}

void ColoredMeshSceneObject::draw() {
  glUseProgram(shader->program);
  glUniform4fv(uniform(shader->program, "color"), 1, glm::value_ptr(color));
  MeshSceneObject::draw();
}

TexturedMeshSceneObject::TexturedMeshSceneObject(const std::string& meshPath,
                                                 const glm::mat4& modelMatrix,
                                                 const std::string& vertexShaderPath,
                                                 const std::string& fragmentShaderPath,
                                                 const std::string& texturePath)
    : MeshSceneObject(meshPath, modelMatrix, vertexShaderPath, fragmentShaderPath) {
  texture = getTexture(texturePath);
}

void TexturedMeshSceneObject::draw() {
  if (!shadowPassActive) {
    glUseProgram(shader->program);
    glActiveTexture(GL_TEXTURE0 + texture->unit);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    setInt(shader->program, "color_texture", texture->unit);
  }
  MeshSceneObject::draw();
}

}  // namespace Scene
}  // namespace tavo
