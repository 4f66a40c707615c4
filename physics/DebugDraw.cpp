/*
 * Turns Bullet's debug requests into immediate line draws: each segment is copied into the shared
 * end-point array, combined with the active camera's matrices and handed to the line renderer.
 * Spheres and two-colour lines end in the one-colour drawLine, so they need the same GL context.
 * The remaining drawing requests only print, and the debug mode is just stored for Bullet to read
 * back.
 */
#include "physics/DebugDraw.h"

#include <cstring>
#include <glm/glm.hpp>
#include <iostream>

#include "render/Camera.h"
#include "render/LineRenderer.h"

float lineVertices[6] = {0.333f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};

namespace {
const btVector3 kRed(1.0f, 0.0f, 0.0f);
}

DebugDraw::DebugDraw() = default;

// Defined here because destroying the unique_ptr needs the complete LineRenderer, which the header
// only declares.
DebugDraw::~DebugDraw() = default;

void DebugDraw::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
  for (int i = 0; i < 3; ++i) {
    lineVertices[i] = from[i];
    lineVertices[3 + i] = to[i];
  }
  glm::mat4 viewProjection(1.0f);
  if (activeCamera != nullptr)
    viewProjection = activeCamera->getProjectionMatrix() * activeCamera->getViewMatrix();
  if (!lines) lines = std::make_unique<LineRenderer>();
  lines->draw(lineVertices, glm::vec3(color.x(), color.y(), color.z()), viewProjection);
}

void DebugDraw::drawLine(const btVector3& from, const btVector3& to, const btVector3& /*fromColor*/,
                         const btVector3& /*toColor*/) {
  drawLine(from, to, kRed);
}

void DebugDraw::drawSphere(const btVector3& center, btScalar radius, const btVector3& /*color*/) {
  // With centre (1, 0, 0) and radius 2 the first pass draws from (-1, 0, 0) to (3, 0, 0); the
  // other two do the same along y and z.
  for (int axis = 0; axis < 3; ++axis) {
    btVector3 reach(0.0f, 0.0f, 0.0f);
    reach[axis] = radius;
    drawLine(center - reach, center + reach, kRed);
  }
  std::cout << "drawSphere" << std::endl;
}

void DebugDraw::drawTriangle(const btVector3& /*a*/, const btVector3& /*b*/, const btVector3& /*c*/,
                             const btVector3& /*color*/, btScalar /*alpha*/) {
  std::cout << "drawtriangle" << std::endl;
}

void DebugDraw::drawContactPoint(const btVector3& /*pointOnB*/, const btVector3& /*normalOnB*/,
                                 btScalar /*distance*/, int /*lifeTime*/, const btVector3& /*color*/) {
  std::cout << "drawContactPoint" << std::endl;
}

void DebugDraw::reportErrorWarning(const char* warningString) {
  std::cout << "drawERR " << warningString << std::endl;
}

void DebugDraw::draw3dText(const btVector3& /*location*/, const char* textString) {
  std::cout << "draw3DText " << textString << std::endl;
}

void DebugDraw::setDebugMode(int mode) { debugMode = mode; }

int DebugDraw::getDebugMode() const { return debugMode; }
