#include "render/MeshSceneObject.h"

#include <GL/glew.h>

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "render/Light.h"
#include "render/Mesh.h"
#include "render/RenderPass.h"
#include "render/Shader.h"
#include "render/Texture.h"

int shadowMapUnits[3] = {0, 0, 0};
bool raceRenderingActive = false;
int drawnObjects = 0;

namespace {

void setMat4(GLint location, const glm::mat4& value) {
  glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
}

}  // namespace

namespace tavo {
namespace Scene {

MeshSceneObject::MeshSceneObject(const std::string& meshPath, const glm::mat4& modelMatrix,
                                 const std::string& vertexShaderPath, const std::string& fragmentShaderPath)
    : SceneObject(modelMatrix), prevMVP(1.0f) {
  shader = getShader(vertexShaderPath, fragmentShaderPath);
  screenShader = getMotionBlurShader(vertexShaderPath, fragmentShaderPath);
  motionShader = getMotionVectorShader(vertexShaderPath, fragmentShaderPath);
  unshadowedShader = getShaderVariant(vertexShaderPath, fragmentShaderPath, kWithoutShadowMapDefine);
  mesh = getMesh(meshPath);
}

MeshSceneObject::~MeshSceneObject() = default;

float MeshSceneObject::boundingRadius() const {
  // The mesh's bounding sphere about its origin, scaled as the model matrix scales it.
  float scale = 0.0f;
  for (int axis = 0; axis < 3; ++axis) scale = std::max(scale, glm::length(glm::vec3(modelMatrix[axis])));
  float farthest = 0.0f;
  for (const SubMesh* sub : mesh->subMeshes) farthest = std::max(farthest, sub->boundingRadius);
  return farthest * scale;
}

bool MeshSceneObject::isOpaqueFrom(const glm::vec3& camera) {
  if (isTranslucent() || mesh->subMeshes.empty()) return false;
  return glm::distance(camera, getPosition()) + boundingRadius() < kFadeStart;
}

bool MeshSceneObject::reachesCloserThan(const glm::vec3& camera, float distance) {
  if (mesh->subMeshes.empty()) return false;
  return glm::distance(camera, getPosition()) - boundingRadius() < distance;
}

Shader* MeshSceneObject::programFor(const RenderPass& pass) const {
  switch (pass.kind) {
    case PassKind::Screen:
      if (pass.motionBlur) return screenShader;
      return pass.shadows ? shader : unshadowedShader;
    case PassKind::SceneTexture:
      return motionShader;
    default:
      return shader;
  }
}

void MeshSceneObject::draw(const RenderPass& pass) {
  if (!visible) return;

  // Before the sky: the objects opaque all over, and the near part of the other opaque ones;
  // over it: the translucent ones, and the rest of those cut in two.
  glm::vec4 clipPlane(0.0f);
  if (pass.skyOrder != SkyOrder::All && pass.kind != PassKind::Shadow && !isOpaqueFrom(pass.cameraPosition)) {
    const bool cut = pass.nearPartDepth > 0.0f && !isTranslucent() &&
                     reachesCloserThan(pass.cameraPosition, pass.nearPartDepth);
    if (pass.skyOrder == SkyOrder::BeforeSky) {
      if (!cut) return;
      clipPlane = pass.nearPartPlane;
    } else if (cut) {
      clipPlane = -pass.nearPartPlane;
    }
  } else if (pass.skyOrder == SkyOrder::OverSky) {
    return;
  }
  const bool farPart = pass.skyOrder == SkyOrder::OverSky && clipPlane != glm::vec4(0.0f);

  if (pass.kind == PassKind::Shadow) {
    // Without a light there is nothing to draw the depth from.
    if (pass.light == nullptr) return;
    Shader* depthShader = getShadowMapShader();
    glUseProgram(depthShader->program);
    const MeshUniforms& u = depthShader->meshUniforms();
    setMat4(u.model, modelMatrix);
    setMat4(u.viewProj, pass.lightViewProjection);
    glUniform1i(u.renderShadow, 0);
    glUniform1i(u.shadowMap, pass.shadowMapUnit);
    mesh->draw();
    return;
  }

  Shader* const program = programFor(pass);
  glUseProgram(program->program);
  const MeshUniforms& u = program->meshUniforms();
  const glm::mat4 modelViewProjection = pass.cameraViewProjection * modelMatrix;

  if (pass.kind == PassKind::Screen) {
    const float radius = mesh->subMeshes.empty() ? 0.0f : mesh->subMeshes[0]->boundingRadius;
    if (pass.culling && pass.frustum && !pass.frustum->touchesBox(getPosition(), radius)) {
      // Kept current while culled, so the object blurs from here when it comes back into view.
      prevMVP = modelViewProjection;
      return;
    }
    // An object cut in two counts once.
    if (!farPart) ++drawnObjects;
    if (pass.motionBlur) {
      glUniform1i(u.motionBlurEnabled, 1);
      glActiveTexture(GL_TEXTURE0 + pass.blurredSceneUnit);
      glBindTexture(GL_TEXTURE_2D, pass.blurredSceneTexture);
      glUniform1i(u.sceneTexture, pass.blurredSceneUnit);
      glUniform2fv(u.screenSize, 1, glm::value_ptr(pass.screenSize));
    } else {
      glUniform1i(u.motionBlurEnabled, 0);
    }
    prevMVP = modelViewProjection;
  } else {
    glUniform1i(u.motionBlurEnabled, 0);
    // The scene pass writes each pixel's motion since the last screen pass, whose transform
    // it leaves in place for the screen pass to replace. It skips what the screen pass skips:
    // an object out of view leaves no texel the screen pass would read.
    if (pass.kind == PassKind::SceneTexture) {
      const float radius = mesh->subMeshes.empty() ? 0.0f : mesh->subMeshes[0]->boundingRadius;
      if (pass.culling && pass.frustum && !pass.frustum->touchesBox(getPosition(), radius)) return;
      setMat4(u.prevMVP, prevMVP);
      glUniform1f(u.deltaTime, pass.frameTime);
    }
  }

  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(modelMatrix)));
  glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  glUniform3fv(u.camera, 1, glm::value_ptr(pass.cameraPosition));
  setMat4(u.model, modelMatrix);
  setMat4(u.viewProj, pass.cameraViewProjection);

  if (pass.light != nullptr) {
    setMat4(u.lightSpace, pass.shadowMapProjection * modelMatrix);
    glUniform1i(u.renderShadow, pass.shadows ? 1 : 0);
    glUniform3fv(u.lightDirection, 1, glm::value_ptr(pass.lightDirection));
  } else {
    glUniform1i(u.renderShadow, 0);
  }
  glUniform1i(u.shadowMap, pass.shadowMapUnit);

  // Set for every draw, cut or not: a plane left on a shared program by a cut draw clipped
  // later whole draws on the software rasteriser even with the clip distance disabled.
  glUniform4fv(u.clipPlane, 1, glm::value_ptr(clipPlane));
  if (clipPlane == glm::vec4(0.0f)) {
    mesh->draw();
    return;
  }
  glEnable(GL_CLIP_DISTANCE0);
  mesh->draw();
  glDisable(GL_CLIP_DISTANCE0);
}

btBvhTriangleMeshShape* MeshSceneObject::getTriangleMeshShape() {
  return mesh->subMeshes.empty() ? nullptr : mesh->subMeshes[0]->triangleMeshShape;
}

btConvexHullShape* MeshSceneObject::getConvexHullShape() {
  return mesh->subMeshes.empty() ? nullptr : mesh->subMeshes[0]->convexHullShape;
}

void MeshSceneObject::hide() { visible = false; }

void MeshSceneObject::show() { visible = true; }

ColoredMeshSceneObject::ColoredMeshSceneObject(const std::string& meshPath, const glm::mat4& modelMatrix,
                                               const std::string& vertexShaderPath,
                                               const std::string& fragmentShaderPath, float r, float g,
                                               float b)
    : ColoredMeshSceneObject(meshPath, modelMatrix, vertexShaderPath, fragmentShaderPath, r, g, b, 1.0f) {}

ColoredMeshSceneObject::ColoredMeshSceneObject(const std::string& meshPath, const glm::mat4& modelMatrix,
                                               const std::string& vertexShaderPath,
                                               const std::string& fragmentShaderPath, float r, float g,
                                               float b, float a)
    : MeshSceneObject(meshPath, modelMatrix, vertexShaderPath, fragmentShaderPath), color(r, g, b, a) {}

void ColoredMeshSceneObject::draw(const RenderPass& pass) {
  Shader* const program = programFor(pass);
  glUseProgram(program->program);
  glUniform4fv(program->meshUniforms().color, 1, glm::value_ptr(color));
  MeshSceneObject::draw(pass);
}

TexturedMeshSceneObject::TexturedMeshSceneObject(const std::string& meshPath, const glm::mat4& modelMatrix,
                                                 const std::string& vertexShaderPath,
                                                 const std::string& fragmentShaderPath,
                                                 const std::string& texturePath)
    : MeshSceneObject(meshPath, modelMatrix, vertexShaderPath, fragmentShaderPath) {
  texture = getTexture(texturePath);
}

void TexturedMeshSceneObject::draw(const RenderPass& pass) {
  if (pass.kind != PassKind::Shadow) {
    Shader* const program = programFor(pass);
    glUseProgram(program->program);
    glActiveTexture(GL_TEXTURE0 + texture->unit);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glUniform1i(program->meshUniforms().colorTexture, texture->unit);
  }
  MeshSceneObject::draw(pass);
}

}  // namespace Scene
}  // namespace tavo
