// track_view OUTDIR [PIECES]: builds a generated track in each of the three worlds (a fixed
// random sequence, PIECES pieces, 14 unless given) in a hidden window and writes pictures of it
// as PPM files into OUTDIR: the player's view from behind the ship (the race's turned
// projection, the ship's chase camera and the sky as the vehicle places them) at the
// start, on both curves and before the portal, and a view from above. A tool for looking at the
// track, not a test.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "physics/PhysicsWorld.h"
#include "physics/Vehicle.h"
#include "render/Camera.h"
#include "render/GlObject.h"
#include "render/MeshSceneObject.h"
#include "scene/SceneNode.h"
#include "world/GameWorld.h"
#include "world/Mapgenerator.h"
#include "world/RaceRoot.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Piece {
  int kind;           // 0 straight, 1 left, 2 right
  glm::vec2 entry;    // (x, z) of the entry's centre
  glm::vec2 heading;  // at the entry
  bool portal;
};

void writePpm(const std::string& path) {
  std::vector<unsigned char> rgb(static_cast<size_t>(kWidth * kHeight * 3));
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
  for (int y = kHeight - 1; y >= 0; --y)
    out.write(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(y * kWidth * 3)]), kWidth * 3);
  std::printf("wrote %s\n", path.c_str());
}

// Puts the ship's chassis at `position` turned by `yaw` degrees about y, at rest, and lets the
// vehicle place the chase camera and the sky the way it does every frame of a race.
void chaseCamera(Vehicle& vehicle, glm::vec3 position, float yaw) {
  const btTransform pose(btQuaternion(btVector3(0, 1, 0), glm::radians(yaw)),
                         btVector3(position.x, position.y, position.z));
  btRigidBody* body = vehicle.getChassisBody();
  body->setWorldTransform(pose);
  body->setInterpolationWorldTransform(pose);
  vehicle.motionState->setWorldTransform(pose);
  vehicle.update(1.0f / 60.0f);
}

// A free camera at `eye` looking at `target`, upright through the turned projection.
void freeCamera(Camera& camera, glm::vec3 eye, glm::vec3 target) {
  camera.worldMatrix = glm::inverse(glm::lookAt(eye, target, glm::vec3(0, 1, 0))) *
                       glm::rotate(glm::mat4(1.0f), glm::radians(180.0f), glm::vec3(0, 0, 1));
  camera.skyBox->modelMatrix = glm::translate(glm::mat4(1.0f), eye) *
                               glm::rotate(glm::mat4(1.0f), glm::radians(180.0f), glm::vec3(1, 0, 0));
}

void render(Camera& camera, SceneNode* root, Vehicle* vehicle, const std::string& path) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  camera.skyBox->draw();
  glEnable(GL_DEPTH_TEST);
  root->draw();
  if (vehicle != nullptr) vehicle->draw();
  writePpm(path);
}

float yawOf(glm::vec2 heading) { return glm::degrees(std::atan2(heading.x, heading.y)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: track_view OUTDIR [PIECES]\n");
    return 2;
  }
  const std::string out = argv[1];
  const int count = argc > 2 ? std::atoi(argv[2]) : 14;
  if (!glfwInit()) return 3;
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  GLFWwindow* view = glfwCreateWindow(kWidth, kHeight, "track view", nullptr, nullptr);
  if (view == nullptr) return 4;
  glfwMakeContextCurrent(view);
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) return 5;
  glGetError();
  {
    GlFramebuffer framebuffer = GlFramebuffer::create();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GlRenderbuffer colour = GlRenderbuffer::create();
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    GlRenderbuffer depth = GlRenderbuffer::create();
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    createWorlds();
    Camera camera(glm::perspective(55.0f, static_cast<float>(kWidth) / kHeight, 0.1f, 500.0f));
    activeCamera = &camera;

    for (const char* name : {"DefaultWorld", "BrightWorld", "HellWorld"}) {
      auto* physics = new PhysicsWorld();
      currentPhysicsWorld = physics;
      std::srand(7);
      Mapgenerator generator;
      currentWorld = worldRegistry.at(name);
      camera.skyBox = currentWorld->getSkyBox();
      std::unique_ptr<SceneNode> root(makeRaceRoot());
      auto vehicle = std::make_unique<Vehicle>(physics->dynamicsWorld);
      vehicle->useChaseCamera();
      std::vector<Piece> pieces;
      for (int i = 0; i < count; ++i) {
        const glm::vec2 anchor(generator.positionX, generator.positionZ);
        const bool turned = generator.turned;
        const int64_t x = generator.positionX, z = generator.positionZ;
        root->addChildNode(generator.GenerateMap(i < 3));
        const int64_t dx = generator.positionX - x, dz = generator.positionZ - z;
        Piece piece;
        piece.kind = (dx == 480 && dz == 400) ? 1 : (dx == 400 && dz == 480) ? 2 : 0;
        piece.entry = turned ? anchor + glm::vec2(-40, -200) : anchor + glm::vec2(0, -240);
        piece.heading = turned ? glm::vec2(1, 0) : glm::vec2(0, 1);
        piece.portal = generator.piecesUntilPortal == 0;
        pieces.push_back(piece);
      }

      const std::string prefix = out + "/" + name + "-";
      auto chaseAt = [&](glm::vec2 where, glm::vec2 heading, const std::string& shot) {
        chaseCamera(*vehicle, glm::vec3(where.x, 0.5f, where.y), yawOf(heading));
        render(camera, root.get(), vehicle.get(), prefix + shot + ".ppm");
      };
      chaseAt(glm::vec2(0, -200), glm::vec2(0, 1), "start");
      if (std::string(name) == "DefaultWorld") {
        // The sky a race starts with, heading +z and heading +x.
        tavo::Scene::TexturedMeshSceneObject raceSky(
            "Geometry/skybox3.obj", glm::mat4(1.0f), "Shader/vbo_vao.vert",
            "Shader/worldBackgroundShader.frag", "Textures/skyboxes/skybox_sunset.png");
        camera.skyBox = &raceSky;
        chaseAt(glm::vec2(0, -200), glm::vec2(0, 1), "race-sky-ahead");
        chaseAt(glm::vec2(0, 200), glm::vec2(1, 0), "race-sky-turned");
        camera.skyBox = worldRegistry.at(name)->getSkyBox();
      }
      chaseAt(glm::vec2(0, 200), glm::vec2(0, 1), "join");
      // From 330 above, which shows about 600 x 340 of the track (the far plane is 500).
      auto above = [&](glm::vec2 where, const std::string& shot) {
        freeCamera(camera, glm::vec3(where.x, 330.0f, where.y - 60.0f), glm::vec3(where.x, 0.0f, where.y));
        render(camera, root.get(), nullptr, prefix + shot + ".ppm");
      };
      above(glm::vec2(0, 240), "above-first-join");
      bool leftShot = false, rightShot = false, portalShot = false;
      for (const Piece& piece : pieces) {
        if (piece.kind == 1 && !leftShot) {
          leftShot = true;
          chaseAt(piece.entry - 30.0f * piece.heading, piece.heading, "left-entry");
          // Halfway round the bend, on the road's middle, heading along it.
          const glm::vec2 centre = piece.entry + glm::vec2(440, 0);
          const glm::vec2 mid = centre + 400.0f * glm::normalize(glm::vec2(-1, 1));
          chaseAt(mid, glm::normalize(glm::vec2(1, 1)), "left-mid");
          above(mid, "left-above");
        }
        if (piece.kind == 2 && !rightShot) {
          rightShot = true;
          chaseAt(piece.entry - 30.0f * piece.heading, piece.heading, "right-entry");
          const glm::vec2 centre = piece.entry + glm::vec2(0, 440);
          const glm::vec2 mid = centre + 400.0f * glm::normalize(glm::vec2(1, -1));
          chaseAt(mid, glm::normalize(glm::vec2(1, 1)), "right-mid");
          above(mid, "right-above");
        }
        if (piece.portal && !portalShot) {
          portalShot = true;
          const glm::vec2 ring = piece.entry + 480.0f * piece.heading;
          chaseAt(ring - 150.0f * piece.heading, piece.heading, "portal");
          const glm::vec2 across(piece.heading.y, -piece.heading.x);
          freeCamera(camera,
                     glm::vec3(ring.x + 160 * across.x - 120 * piece.heading.x, 60,
                               ring.y + 160 * across.y - 120 * piece.heading.y),
                     glm::vec3(ring.x, 20, ring.y));
          render(camera, root.get(), nullptr, prefix + "portal-side.ppm");
          above(ring, "portal-above");
        }
      }
      vehicle.reset();
      root.reset();
      delete physics;
      currentPhysicsWorld = nullptr;
    }
  }
  glfwTerminate();
  return 0;
}
