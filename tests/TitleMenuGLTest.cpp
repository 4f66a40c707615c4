// The title menu on a real context with the generated content: Space, the wait, tilt and slide
// stages under a controlled frame time, and the return to the start after a race.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CacheWarmUp.h"
#include "app/RaceGame.h"
#include "app/TitleMenu.h"
#include "base/Input.h"
#include "base/Sound.h"
#include "base/TypeTag.h"
#include "measures/MenuLayout.h"
#include "render/Camera.h"
#include "render/Mesh.h"
#include "render/RaceRenderer.h"
#include "render/Shader.h"
#include "render/TextRenderer.h"
#include "render/Texture.h"
#include "scene/SceneNode.h"
#include "support/GLContext.h"
#include "support/RaceFixture.h"
#include "world/GameWorld.h"

namespace {

glm::vec3 positionOf(const tavo::Scene::SceneObject* object) { return glm::vec3(object->modelMatrix[3]); }

class TitleMenuGLTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    if (HasFatalFailure()) return;
    script().step = 0.0;  // the frames below set their own time
    setMenuState(MenuTransition());
    resetMenu();
  }

  // One main-loop frame of the menu with `seconds` as the frame time.
  void frame(float seconds) {
    pollEvents();
    menuInput();
    menuDraw();
    menuTransition(seconds);
  }
};

TEST_F(TitleMenuGLTest, SetUpBuildsTheSceneAndPointsTheCameraAtIt) {
  ASSERT_NE(menuCamera, nullptr);
  EXPECT_EQ(activeCamera, menuCamera);
  ASSERT_EQ(menuRoot->getObjects().size(), 4u);
  EXPECT_EQ(menuRoot->getObjects()[2], pressText);
  EXPECT_EQ(menuRoot->getObjects()[3], titleText);
  const glm::vec3 cameraPosition(menuCamera->worldMatrix[3]);
  EXPECT_EQ(cameraPosition, glm::vec3(0, 0, menu::kCameraDistance));
  EXPECT_EQ(positionOf(titleText), menu::kTitlePosition);
  EXPECT_EQ(positionOf(pressText), menu::kPressTextPosition);
}

// The title is drawn through the menu camera whatever the scene's camera is at the moment.
TEST_F(TitleMenuGLTest, TitleDrawsThroughItsOwnCamera) {
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  const auto picture = [&] {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    menuDraw();
    std::vector<unsigned char> pixels(static_cast<size_t>(viewport[2] * viewport[3] * 4));
    glReadPixels(0, 0, viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  };
  const std::vector<unsigned char> own = picture();
  Camera elsewhere(glm::perspective(1.0f, 1.0f, 0.1f, 100.0f));
  elsewhere.translate({40, 0, -30});
  activeCamera = &elsewhere;
  const std::vector<unsigned char> withOther = picture();
  activeCamera = nullptr;
  const std::vector<unsigned char> withNone = picture();
  activeCamera = menuCamera;
  ASSERT_NE(std::count(own.begin(), own.end(), own[0]), static_cast<long>(own.size())) << "nothing drawn";
  EXPECT_TRUE(own == withOther);
  EXPECT_TRUE(own == withNone);
}

TEST_F(TitleMenuGLTest, HeldSpaceMovesThePressTextEveryFrameButStartsTheJingleOnce) {
  SoundSystem::startTitleLoop();
  script().keys.insert(GLFW_KEY_SPACE);
  frame(0.01f);
  EXPECT_FALSE(SoundSystem::titleLoopPlaying()) << "the title loop goes on under the jingle";
  SoundSystem::Channel* jingle = SoundSystem::musicChannel();
  if (SoundSystem::soundEnabled) {
    EXPECT_NE(jingle, nullptr);
  }
  frame(0.01f);
  frame(0.01f);
  EXPECT_EQ(SoundSystem::musicChannel(), jingle);
  EXPECT_TRUE(menuState().started);
  EXPECT_NEAR(positionOf(pressText).z, 3 * menu::kPressTextHideStep, 1e-3f);
  script().keys.clear();
  frame(0.01f);
  EXPECT_NEAR(positionOf(pressText).z, 3 * menu::kPressTextHideStep, 1e-3f);
}

TEST_F(TitleMenuGLTest, StartOnAPadStartsTheTitleAnimationAsSpaceDoes) {
  GamepadState pad;
  script().pads = {pad};
  frame(0.01f);
  EXPECT_FALSE(menuState().started);
  pad.buttons[GLFW_GAMEPAD_BUTTON_START] = true;
  script().pads = {pad};
  frame(0.01f);
  EXPECT_TRUE(menuState().started);
  EXPECT_NEAR(positionOf(pressText).z, menu::kPressTextHideStep, 1e-3f);
}

TEST_F(TitleMenuGLTest, StagesRunWaitTiltSlideThenReturnToTheStart) {
  script().keys.insert(GLFW_KEY_SPACE);
  frame(0.1f);
  script().keys.clear();

  // Wait: 2.2 s of 0.1 s frames leaves the title where it was.
  int waitFrames = 0;
  while (static_cast<double>(menuState().waitTime) < 2.2) {
    frame(0.1f);
    ++waitFrames;
    ASSERT_LT(waitFrames, 100);
  }
  EXPECT_GE(waitFrames, 21);
  EXPECT_LE(waitFrames, 23);
  EXPECT_EQ(positionOf(titleText), menu::kTitlePosition);

  // Tilt: the angle grows by 0.2 a frame while it is at most 0.5: three turns of 0.2, 0.4 and
  // 0.6 degrees about z, in place.
  for (int i = 0; i < 3; ++i) frame(0.1f);
  EXPECT_NEAR(menuState().tiltAngle, 0.6f, 1e-5f);
  const glm::mat4 tilted = glm::rotate(glm::translate(glm::mat4(1.0f), menu::kTitlePosition),
                                       glm::radians(1.2f), glm::vec3(0, 0, 1));
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(titleText->modelMatrix[c][r], tilted[c][r], 1e-4f);

  // Slide: steps of -0.5, -1.0 and -1.5 along x, growing each frame.
  for (int i = 0; i < 3; ++i) frame(0.1f);
  EXPECT_NEAR(positionOf(titleText).x, menu::kTitlePosition.x - 3.0f, 1e-4f);
  EXPECT_TRUE(menuState().started);

  // Start: the race runs inside this frame (it ends on its first frame with no health left; its
  // score screen sees Escape let go, then pressed); afterwards the menu is back at its start.
  bool raceEnded = false;
  int scoreScreenPolls = 0;
  raceObserver = [&](Game::RaceGame& race) {
    testsupport::touch(race, TypeTag::FanBlade, 4);
    race.setOnFrameEnd([&](Game::RaceGame&) { raceEnded = true; });
  };
  script().alsoPoll = [&] {
    if (!raceEnded) return;
    ++scoreScreenPolls;
    script().keys = scoreScreenPolls >= 2 ? std::set<int>{GLFW_KEY_ESCAPE} : std::set<int>{};
  };
  frame(0.1f);
  raceObserver = nullptr;
  script().alsoPoll = nullptr;
  script().keys.clear();
  EXPECT_TRUE(raceEnded);
  EXPECT_EQ(scoreScreenPolls, 2);
  EXPECT_FALSE(menuState().started);
  EXPECT_EQ(menuState().waitTime, 0.0f);
  EXPECT_EQ(activeCamera, menuCamera);
  EXPECT_EQ(titleText->modelMatrix, glm::translate(glm::mat4(1.0f), menu::kTitlePosition));
  EXPECT_EQ(positionOf(pressText), menu::kPressTextPosition);
  // Idle again: frames without Space change nothing.
  frame(0.1f);
  EXPECT_FALSE(menuState().started);
}

// The title's first frame shows its backdrop alone and builds nothing more; the frame after it
// builds the rest and queues the warm-up.
TEST_F(TitleMenuGLTest, FirstTitleFrameShowsTheBackdropAndTheNextFrameBuildsTheRest) {
  destroyMenu();
  startMenuSetUp();
  ASSERT_EQ(menuRoot->getObjects().size(), 1u);
  EXPECT_EQ(pressText, nullptr);
  EXPECT_EQ(titleText, nullptr);
  EXPECT_FALSE(menuSetUpDone());
  const int linksBefore = programsLinked();
  const size_t meshesBefore = meshCache.size();

  frame(0.01f);
  EXPECT_EQ(programsLinked(), linksBefore) << "the first frame links nothing";
  EXPECT_EQ(meshCache.size(), meshesBefore) << "the first frame loads no model";
  EXPECT_EQ(menuRoot->getObjects().size(), 1u);
  EXPECT_FALSE(menuSetUpDone());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  frame(0.01f);
  ASSERT_TRUE(menuSetUpDone());
  ASSERT_EQ(menuRoot->getObjects().size(), 4u);
  EXPECT_EQ(menuRoot->getObjects()[2], pressText);
  EXPECT_EQ(menuRoot->getObjects()[3], titleText);
  EXPECT_EQ(positionOf(titleText), menu::kTitlePosition);
  EXPECT_EQ(positionOf(pressText), menu::kPressTextPosition);
  EXPECT_NE(fontShader(), nullptr);
  EXPECT_NE(raceRenderer(), nullptr);
  EXPECT_FALSE(raceCachesWarm()) << "the warm-up is queued, not run";
  frame(0.01f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Space while only the backdrop shows: the title is completed at once and its animation starts.
TEST_F(TitleMenuGLTest, SpaceBeforeTheTitleIsWholeCompletesItAndStartsTheAnimation) {
  destroyMenu();
  startMenuSetUp();
  frame(0.01f);
  script().keys.insert(GLFW_KEY_SPACE);
  frame(0.01f);
  script().keys.clear();
  EXPECT_TRUE(menuSetUpDone());
  EXPECT_TRUE(menuState().started);
  ASSERT_NE(pressText, nullptr);
  EXPECT_NEAR(positionOf(pressText).z, menu::kPressTextHideStep, 1e-3f);
}

// The title is set up without the warm-up; its frames then run it, a slice each, to its end.
TEST_F(TitleMenuGLTest, TitleFramesRunTheWarmUpAfterTheFirstFrame) {
  EXPECT_FALSE(raceCachesWarm());
  EXPECT_TRUE(worldRegistry.empty()) << "the worlds come with the warm-up";
  int frames = 0;
  while (!raceCachesWarm() && frames < 200) {
    frame(0.01f);
    ++frames;
  }
  EXPECT_TRUE(raceCachesWarm()) << frames << " frames";
  EXPECT_GT(frames, 1) << "the warm-up is spread over several frames";
  EXPECT_EQ(worldRegistry.size(), 3u);
  EXPECT_EQ(meshCache.count("Geometry/Street/StreetStraightNew.obj"), 1u);
  EXPECT_FALSE(menuState().started) << "no Space, no race";
}

// Space at once: the race's set-up finishes what the title's frames left of the warm-up, and the
// race then reads no model, image or program and links no program, boosting included.
TEST_F(TitleMenuGLTest, RaceStartedBeforeTheWarmUpEndedLoadsAndLinksNothingOnceItRuns) {
  MenuTransition skipped;
  skipped.started = true;
  skipped.waitTime = 2.2f;
  skipped.tiltAngle = 0.6f;
  skipped.slideStep = -1.6f;
  setMenuState(skipped);
  struct Loaded {
    size_t meshes, textures, shaders;
    int links;
    bool operator==(const Loaded& o) const {
      return meshes == o.meshes && textures == o.textures && shaders == o.shaders && links == o.links;
    }
  };
  const auto loadedNow = [] {
    return Loaded{meshCache.size(), textureCache.size(), shaderCache.size(), programsLinked()};
  };
  bool warmAtStart = false;
  Loaded afterFirstFrame{}, atEnd{};
  bool raceEnded = false;
  int scoreScreenPolls = 0;
  raceObserver = [&](Game::RaceGame& race) {
    warmAtStart = raceCachesWarm();
    testsupport::touch(race, TypeTag::BoostCube, 10);
    script().keys = {GLFW_KEY_UP};
    race.setOnFrameEnd([&](Game::RaceGame& r) {
      // Boost from the second frame on: the plume's first frame is one of those counted.
      if (r.view().counters().frames == 1) {
        afterFirstFrame = loadedNow();
        script().keys = {GLFW_KEY_UP, GLFW_KEY_SPACE};
      }
      if (r.view().counters().frames == 90) script().keys = {GLFW_KEY_ESCAPE};
      if (!r.view().running()) {
        atEnd = loadedNow();
        raceEnded = true;
      }
    });
  };
  script().alsoPoll = [&] {
    if (!raceEnded) return;
    ++scoreScreenPolls;
    script().keys = scoreScreenPolls % 2 == 1 ? std::set<int>{} : std::set<int>{GLFW_KEY_ESCAPE};
  };
  frame(0.1f);
  raceObserver = nullptr;
  script().alsoPoll = nullptr;
  script().keys.clear();
  ASSERT_TRUE(raceEnded);
  EXPECT_TRUE(warmAtStart);
  EXPECT_TRUE(atEnd == afterFirstFrame)
      << "meshes " << afterFirstFrame.meshes << " -> " << atEnd.meshes << ", textures "
      << afterFirstFrame.textures << " -> " << atEnd.textures << ", programs " << afterFirstFrame.shaders
      << " -> " << atEnd.shaders << ", links " << afterFirstFrame.links << " -> " << atEnd.links;
}

// The screen rectangle the menu camera shows an object's model in, at a picture of width x height
// (pixels from the bottom-left corner, as text boxes are).
TextBox modelBox(const char* model, const glm::mat4& modelMatrix, int width, int height) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(model, 0);
  TextBox box{1e9f, 1e9f, -1e9f, -1e9f};
  if (scene == nullptr) {
    ADD_FAILURE() << model << ": " << importer.GetErrorString();
    return box;
  }
  const glm::mat4 projection =
      glm::perspective(menu::kFieldOfViewArgument, static_cast<float>(width) / static_cast<float>(height),
                       menu::kNearPlane, menu::kFarPlane);
  const glm::mat4 toClip = projection * menuCamera->getViewMatrix() * modelMatrix;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m)
    for (unsigned v = 0; v < scene->mMeshes[m]->mNumVertices; ++v) {
      const aiVector3D& p = scene->mMeshes[m]->mVertices[v];
      const glm::vec4 clip = toClip * glm::vec4(p.x, p.y, p.z, 1.0f);
      const float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width);
      const float y = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(height);
      box = {std::min(box.left, x), std::min(box.bottom, y), std::max(box.right, x), std::max(box.top, y)};
    }
  return box;
}

bool overlaps(const TextBox& a, const TextBox& b) {
  return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

TEST_F(TitleMenuGLTest, KeyLinesAndRaceModesOverlapNothingAtCommonSizes) {
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{800, 600}, Size{1280, 720}, Size{1920, 1080}})
    for (const bool pad : {false, true})
      for (const RaceMode mode : {RaceMode::Endless, RaceMode::Daily}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) +
                     (pad ? ", a pad" : "") + (mode == RaceMode::Daily ? ", Daily" : ", Endless"));
        struct Named {
          std::string name;
          TextBox box;
        };
        std::vector<Named> shown;
        for (const Game::TextLine& line : titleLines(size.width, size.height, mode, pad)) {
          shown.push_back({line.text, textBox(line.text, line.x, line.y, line.scale)});
          EXPECT_GE(line.scale * 48.0f, 14.0f) << "'" << line.text << "' is drawn under 14 pixels high";
        }
        const size_t lineCount = shown.size();
        // The settings hint, where the settings screen draws it.
        const float s = Game::overlayScale(size.width, size.height);
        const std::string hint = "S: Settings";
        shown.push_back(
            {hint, textBox(hint, size.width - textWidth(hint, 0.6f * s) - 30.0f * s, 30.0f * s, 0.6f * s)});
        // The title's three text models.
        shown.push_back(
            {"the title", modelBox(menu::kTitleModel, titleText->modelMatrix, size.width, size.height)});
        shown.push_back({"the press text",
                         modelBox(menu::kPressTextModel, pressText->modelMatrix, size.width, size.height)});
        shown.push_back({"the credits", modelBox(menu::kCreditsModel, menuRoot->getObjects()[1]->modelMatrix,
                                                 size.width, size.height)});
        for (size_t i = 0; i < lineCount; ++i) {
          const TextBox& box = shown[i].box;
          EXPECT_TRUE(box.left >= 0.0f && box.bottom >= 0.0f && box.right <= size.width &&
                      box.top <= size.height)
              << "'" << shown[i].name << "' leaves the picture";
          for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(overlaps(box, shown[j].box))
                << "'" << shown[i].name << "' overlaps '" << shown[j].name << "'";
        }
      }
}

TEST_F(TitleMenuGLTest, TheChosenWayToRaceIsTheBrightOneAndAPadAddsItsButtons) {
  for (const RaceMode mode : {RaceMode::Endless, RaceMode::Daily}) {
    const std::vector<Game::TextLine> lines = titleLines(1280, 720, mode, false);
    ASSERT_GE(lines.size(), 2u);
    const Game::TextLine& chosen = lines[mode == RaceMode::Daily ? 1 : 0];
    const Game::TextLine& other = lines[mode == RaceMode::Daily ? 0 : 1];
    EXPECT_EQ(chosen.text.front(), '[');
    const auto brightness = [](const glm::vec3& c) { return c.r + c.g + c.b; };
    EXPECT_GT(brightness(chosen.colour), brightness(other.colour) + 1.0f);
  }
  const auto mentions = [](const std::vector<Game::TextLine>& lines, const std::string& word) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const Game::TextLine& line) { return line.text.find(word) != std::string::npos; });
  };
  const std::vector<Game::TextLine> keys = titleLines(1280, 720, RaceMode::Endless, false);
  const std::vector<Game::TextLine> withPad = titleLines(1280, 720, RaceMode::Endless, true);
  for (const char* key : {"Up", "Down", "Left / Right", "Space: boost", "Q: quit"})
    EXPECT_TRUE(mentions(keys, key)) << key;
  EXPECT_FALSE(mentions(keys, "pad"));
  for (const char* button : {"pad A", "pad B", "pad X", "pad Start", "pad Back", "Pad Y"})
    EXPECT_TRUE(mentions(withPad, button)) << button;
}

}  // namespace
