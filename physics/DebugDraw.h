#pragma once
// Bullet's debug-draw interface for the game: every line Bullet asks for becomes one GL line
// through the active camera; requests that are not drawn, and Bullet's error reports, become
// text lines on standard output (each flushed). The drawing itself is render/LineRenderer.h's,
// made on the first line drawn: creating the drawer (and so a physics world) needs no GL context.
#include <LinearMath/btIDebugDraw.h>

#include <memory>

class LineRenderer;

// The two end points (x, y, z each) of the line being drawn; shared by every DebugDraw.
extern float lineVertices[6];

class DebugDraw : public btIDebugDraw {
 public:
  DebugDraw();
  // Frees the line drawing's GL objects if a line was drawn.
  ~DebugDraw() override;
  DebugDraw(const DebugDraw&) = delete;
  DebugDraw& operator=(const DebugDraw&) = delete;

  using btIDebugDraw::drawSphere;
  using btIDebugDraw::drawTriangle;

  // One draw call per segment, in `color`, through activeCamera (identity when none is set). The
  // first one needs the game's GL context current.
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

  // The line drawing; null until the first line.
  std::unique_ptr<LineRenderer> lines;
  int debugMode = 0;  // the btIDebugDraw::DebugDrawModes bits Bullet reads at every step
};
