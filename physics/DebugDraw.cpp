#include "physics/DebugDraw.h"

#include <cstring>
#include <iostream>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/Camera.h"
#include "render/Shader.h"

float lineVertices[6] = {0.333f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};

namespace {
const btVector3 kRed(1.0f, 0.0f, 0.0f);
}

DebugDraw::~DebugDraw() {
  glDeleteBuffers(1, &lineIndexBuffer);
  glDeleteBuffers(1, &lineVertexBuffer);
  glDeleteVertexArrays(1, &lineVertexArray);
}

DebugDraw::DebugDraw() {
  lineShader = getShader("Shader/line.vert", "Shader/line.frag");

  glGenVertexArrays(1, &lineVertexArray);
  glBindVertexArray(lineVertexArray);
  glGenBuffers(1, &lineVertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, lineVertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(lineVertices), lineVertices, GL_DYNAMIC_DRAW);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(0);

  const GLuint indices[6] = {0, 1, 2, 3, 4, 5};
  glGenBuffers(1, &lineIndexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, lineIndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_DYNAMIC_DRAW);
  // The line program reads only location 0; location 2 mirrors it for programs that take
  // their input where the meshes keep texture coordinates.
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(2);

  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);
}

void DebugDraw::drawLine(const btVector3& from, const btVector3& to, const btVector3& color) {
  glBindBuffer(GL_ARRAY_BUFFER, lineVertexBuffer);
  for (int i = 0; i < 3; ++i) {
    lineVertices[i] = from[i];
    lineVertices[3 + i] = to[i];
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(lineVertices), lineVertices);

  glm::mat4 viewProjection(1.0f);
  if (activeCamera != nullptr)
    viewProjection = activeCamera->getProjectionMatrix() * activeCamera->getViewMatrix();
  const glm::mat4 model(1.0f);

  const GLuint program = lineShader->program;
  glUseProgram(program);
  glUniform3f(glGetUniformLocation(program, "color"), color.x(), color.y(), color.z());
  glUniformMatrix4fv(glGetUniformLocation(program, "model"), 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix4fv(glGetUniformLocation(program, "view_proj"), 1, GL_FALSE,
                     glm::value_ptr(viewProjection));

  glBindVertexArray(lineVertexArray);
  glDrawElements(GL_LINES, 2, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

void DebugDraw::drawLine(const btVector3& from, const btVector3& to, const btVector3& /*fromColor*/,
                         const btVector3& /*toColor*/) {
  drawLine(from, to, kRed);
}

void DebugDraw::drawSphere(const btVector3& center, btScalar radius, const btVector3& /*color*/) {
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
