#pragma once
// The root of everything placed in the 3D scene: a model matrix, a type tag and the virtual
// interface through which the scene graph updates, draws and moves objects.
//
// Transform convention: translations act in the parent's (world) frame and multiply from the
// left; rotations and scalings act in the object's own frame and multiply from the right. All
// three accumulate. Angles are in degrees.
#include <glm/glm.hpp>

struct RenderPass;

namespace tavo {
namespace Scene {

class SceneObject {
 public:
  explicit SceneObject(const glm::mat4& modelMatrix = glm::mat4(1.0f));
  virtual ~SceneObject();

  // `deltaTime` is the frame time in seconds. The base does nothing.
  virtual void update(float deltaTime);
  // Draws the object as `pass` asks (which pass of a frame, through which camera and light). The
  // base draws nothing.
  virtual void draw(const RenderPass& pass);
  // A plain draw outside a frame: draw(describeCurrentPass()). A class that overrides the draw
  // above names this one again (using SceneObject::draw) to keep it.
  void draw();
  // The translation part of `modelMatrix`.
  virtual glm::vec3 getPosition();
  // Moves by `offset` in the parent frame, whatever the current rotation and scale.
  virtual void translate(glm::vec3 offset);
  // Turns about the object's own origin and axes; the position does not change.
  virtual void rotate(float angleDegrees, glm::vec3 axis);
  // Scales along the object's own axes; the position does not change.
  virtual void scale(glm::vec3 factors);
  virtual void setTypeTag(int tag);
  virtual int getTypeTag();

  // Object-to-parent transform (to world for objects without a parent node); the owner may
  // read and overwrite it.
  glm::mat4 modelMatrix;
  // Category for the collision rules; 0 unless set.
  int typeTag = 0;
};

}  // namespace Scene
}  // namespace tavo
