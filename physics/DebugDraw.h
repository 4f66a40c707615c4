#pragma once
// Bullet's debug-draw interface for the game: every line Bullet asks for becomes one GL line
// through the active camera; requests that are not drawn, and Bullet's error reports, become
// text lines on standard output (each flushed).
#include <GL/glew.h>
#include <LinearMath/btIDebugDraw.h>

struct Shader;

// The two end points (x, y, z each) of the line being drawn; shared by every DebugDraw.
extern float lineVertices[6];

class DebugDraw : public btIDebugDraw {
 public:
  // Needs a current GL context: builds the line program and the one-segment buffers.
  DebugDraw();
  // Frees the vertex array and the two buffers (the program belongs to the shader cache).
  ~DebugDraw() override;
  DebugDraw(const DebugDraw&) = delete;
  DebugDraw& operator=(const DebugDraw&) = delete;

  using btIDebugDraw::drawSphere;
  using btIDebugDraw::drawTriangle;

  // One draw call per segment, in `color`, through activeCamera (identity when none is set).
  void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
  // Always red: both colours are ignored.
  void drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                const btVector3& toColor) override;
  // Three red segments through the centre along x, y and z, then "drawSphere" on stdout.
  void drawSphere(const btVector3& center, btScalar radius, const btVector3& color) override;
  void drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& color,
                    btScalar alpha) override;
  void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                        int lifeTime, const btVector3& color) override;
  void reportErrorWarning(const char* warningString) override;
  void draw3dText(const btVector3& location, const char* textString) override;
  void setDebugMode(int mode) override;
  int getDebugMode() const override;

  GLuint lineVertexArray = 0;
  GLuint lineVertexBuffer = 0;  // two points of three floats
  GLuint lineIndexBuffer = 0;   // the indices 0..5
  Shader* lineShader = nullptr;
  int debugMode = 0;  // the btIDebugDraw::DebugDrawModes bits Bullet reads at every step
};
