// Scene-graph nodes: ownership of the three lists, the order of update and draw, draw-time
// composition, and how translating and turning a node carries the physics objects below it.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "physics/PhysicsObject.h"
#include "render/RenderPass.h"
#include "scene/SceneNode.h"

namespace {

std::vector<std::string> journal;       // what the probes saw, in order
std::vector<const RenderPass*> passes;  // the pass of each draw, in order
int destroyed = 0;

// A plain scene object that writes its updates, draws (with the matrix it was drawn with) and
// its destruction into the journal.
class Probe : public tavo::Scene::SceneObject {
 public:
  explicit Probe(std::string name) : name_(std::move(name)) {}
  ~Probe() override { ++destroyed; }
  void update(float) override { journal.push_back("update " + name_); }
  void draw(const RenderPass& pass) override {
    journal.push_back("draw " + name_);
    passes.push_back(&pass);
    drawnWith = modelMatrix;
  }
  glm::mat4 drawnWith{1.0f};

 private:
  std::string name_;
};

// A body without drawable: a sphere of radius 1 at `position`, outside any world.
class PhysicsProbe : public PhysicsObject {
 public:
  explicit PhysicsProbe(glm::vec3 position, std::string name = "physics")
      : PhysicsObject(position, nullptr, Static, nullptr, 0.0f), name_(std::move(name)) {}
  ~PhysicsProbe() override { ++destroyed; }
  void update(float) override { journal.push_back("update " + name_); }
  void draw(const RenderPass& pass) override {
    journal.push_back("draw " + name_);
    passes.push_back(&pass);
  }

 private:
  std::string name_;
};

void expectNear(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

class SceneNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal.clear();
    passes.clear();
    destroyed = 0;
  }
};

TEST_F(SceneNodeTest, TranslationReachesThePhysicsOfEveryDescendant) {
  SceneNode root(glm::mat4(1.0f));
  auto* child = new SceneNode(glm::mat4(1.0f));
  auto* grandchild = new SceneNode(glm::mat4(1.0f));
  root.addChildNode(child);
  child->addChildNode(grandchild);
  auto* own = new PhysicsProbe(glm::vec3(1, 2, 3));
  auto* deep = new PhysicsProbe(glm::vec3(-5, 0, 7));
  auto* childObject = new Probe("plain");
  childObject->translate(glm::vec3(4, 0, 0));
  root.addPhysicsObject(own);
  grandchild->addPhysicsObject(deep);
  child->addObject(childObject);

  root.translate(glm::vec3(0, 0, 480));

  expectNear(own->getPosition(), glm::vec3(1, 2, 483));
  expectNear(deep->getPosition(), glm::vec3(-5, 0, 487));
  expectNear(root.getPosition(), glm::vec3(0, 0, 480));
  // The child's own matrices stay as they were; the move shows only through the composition.
  expectNear(child->getPosition(), glm::vec3(0, 0, 0));
  expectNear(childObject->getPosition(), glm::vec3(4, 0, 0));
  root.draw();
  expectNear(glm::vec3(childObject->drawnWith[3]), glm::vec3(4, 0, 480));
  expectNear(childObject->getPosition(), glm::vec3(4, 0, 0));
}

TEST_F(SceneNodeTest, TurningAChildNodeTurnsItsPhysicsAboutTheChildsWorldPosition) {
  SceneNode root(glm::mat4(1.0f));
  root.translate(glm::vec3(100, 0, 0));
  auto* child = new SceneNode(glm::mat4(1.0f));
  root.addChildNode(child);
  child->translate(glm::vec3(0, 0, 10));  // world position (100, 0, 10)
  auto* body = new PhysicsProbe(glm::vec3(110, 0, 10));
  child->addPhysicsObject(body);
  // A grandchild elsewhere: its physics turns about the same pivot, not about its own node.
  auto* grandchild = new SceneNode(glm::mat4(1.0f));
  child->addChildNode(grandchild);
  grandchild->translate(glm::vec3(0, 0, 5));
  auto* deep = new PhysicsProbe(glm::vec3(100, 0, 15));
  grandchild->addPhysicsObject(deep);

  child->rotate(90.0f, glm::vec3(0, 1, 0));

  // (10, 0, 0) from the pivot turned by 90 degrees about y is (0, 0, -10); (0, 0, 5) becomes
  // (5, 0, 0).
  expectNear(body->getPosition(), glm::vec3(100, 0, 0));
  expectNear(deep->getPosition(), glm::vec3(105, 0, 10));
  expectNear(glm::vec3(child->getWorldMatrix()[3]), glm::vec3(100, 0, 10));
}

TEST_F(SceneNodeTest, RotationsComposeOnTheLeftAndRebuildTheMatrix) {
  const glm::mat4 start = glm::translate(glm::mat4(1.0f), glm::vec3(7, 7, 7));
  SceneNode node(start);
  EXPECT_EQ(node.modelMatrix, start);  // kept until the first translate or rotate
  node.scale(glm::vec3(3, 3, 3));
  node.rotate(90.0f, glm::vec3(0, 0, 1));
  // Rebuilt from the parts: the start matrix and the scale are gone.
  expectNear(node.getPosition(), glm::vec3(0, 0, 0));
  node.translate(glm::vec3(1, 0, 0));
  node.rotate(90.0f, glm::vec3(1, 0, 0));
  const glm::mat4 expected = glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0)) *
                             glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1, 0, 0)) *
                             glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(node.modelMatrix[c][r], expected[c][r], 1e-5f);
}

// Every draw below the root gets the very pass the root was drawn in.
TEST_F(SceneNodeTest, UpdateAndDrawVisitObjectsThenPhysicsThenChildNodes) {
  SceneNode root(glm::mat4(1.0f));
  auto* child = new SceneNode(glm::mat4(1.0f));
  child->addObject(new Probe("grandchild object"));
  // Added in the reverse of the visiting order on purpose.
  root.addChildNode(child);
  root.addPhysicsObject(new PhysicsProbe(glm::vec3(0), "physics"));
  root.addObject(new Probe("object"));

  root.update(0.016f);
  RenderPass pass;
  pass.kind = PassKind::Shadow;
  root.draw(pass);

  const std::vector<std::string> expected = {"update object", "update physics", "update grandchild object",
                                             "draw object",   "draw physics",   "draw grandchild object"};
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(passes, std::vector<const RenderPass*>(3, &pass));
}

TEST_F(SceneNodeTest, DrawComposesDownTheTreeAndLeavesEveryMatrixAsItWas) {
  SceneNode root(glm::mat4(1.0f));
  root.translate(glm::vec3(0, 0, 5));
  auto* child = new SceneNode(glm::mat4(1.0f));
  child->translate(glm::vec3(1, 0, 0));
  auto* grandchild = new SceneNode(glm::mat4(1.0f));
  grandchild->rotate(90.0f, glm::vec3(0, 1, 0));
  auto* leaf = new Probe("leaf");
  leaf->translate(glm::vec3(2, 0, 0));
  grandchild->addObject(leaf);
  child->addChildNode(grandchild);
  root.addChildNode(child);
  const glm::mat4 childBefore = child->modelMatrix;
  const glm::mat4 grandchildBefore = grandchild->modelMatrix;
  const glm::mat4 leafBefore = leaf->modelMatrix;

  root.draw();

  // root x child x grandchild x leaf: (2, 0, 0) turned about y becomes (0, 0, -2).
  expectNear(glm::vec3(leaf->drawnWith[3]), glm::vec3(1, 0, 3));
  EXPECT_EQ(child->modelMatrix, childBefore);
  EXPECT_EQ(grandchild->modelMatrix, grandchildBefore);
  EXPECT_EQ(leaf->modelMatrix, leafBefore);
}

TEST_F(SceneNodeTest, RemoveAndDeleteTakeOnlyTheFirstOccurrence) {
  {
    SceneNode node(glm::mat4(1.0f));
    auto* twice = new Probe("twice");
    auto* stranger = new Probe("stranger");
    node.addObject(twice);
    node.addObject(twice);

    node.removeObject(stranger);  // not in the list: nothing happens
    EXPECT_EQ(node.getObjects().size(), 2u);
    node.removeObject(twice);  // first occurrence only, not destroyed
    ASSERT_EQ(node.getObjects().size(), 1u);
    EXPECT_EQ(destroyed, 0);
    node.deleteObject(twice);  // the remaining occurrence, destroyed
    EXPECT_TRUE(node.getObjects().empty());
    EXPECT_EQ(destroyed, 1);
    node.deleteObject(stranger);  // absent: not destroyed
    EXPECT_EQ(destroyed, 1);
    delete stranger;

    auto* body = new PhysicsProbe(glm::vec3(0));
    auto* child = new SceneNode(glm::mat4(1.0f));
    node.addPhysicsObject(body);
    node.addChildNode(child);
    node.removeChildNode(child);
    EXPECT_EQ(child->parent, &node);  // kept after removal
    node.deletePhysicsObject(body);
    EXPECT_EQ(destroyed, 3);
    delete child;
  }
  EXPECT_EQ(destroyed, 3);
}

TEST_F(SceneNodeTest, ClearChildrenOwnsNothingAfterwardsDeleteChildrenDestroysAll) {
  auto* object = new Probe("object");
  auto* body = new PhysicsProbe(glm::vec3(0));
  auto* child = new SceneNode(glm::mat4(1.0f));
  child->addObject(new Probe("inside child"));
  {
    SceneNode node(glm::mat4(1.0f));
    node.addObject(object);
    node.addPhysicsObject(body);
    node.addChildNode(child);
    const auto all = node.getAllChildren();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], object);
    EXPECT_EQ(all[1], body);
    EXPECT_EQ(all[2], child);
    node.clearChildren();
    EXPECT_TRUE(node.getAllChildren().empty());
  }
  EXPECT_EQ(destroyed, 0);

  SceneNode owner(glm::mat4(1.0f));
  owner.addObject(object);
  owner.addPhysicsObject(body);
  owner.addChildNode(child);
  owner.deleteChildren();
  EXPECT_EQ(destroyed, 3);  // object, body and the child's own object
  EXPECT_TRUE(owner.getAllChildren().empty());
}

}  // namespace
