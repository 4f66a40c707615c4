#include "app/TitleMenu.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "app/CacheWarmUp.h"
#include "app/DataFolder.h"
#include "app/Display.h"
#include "app/RaceGame.h"
#include "app/Settings.h"
#include "app/SettingsScreen.h"
#include "base/Input.h"
#include "base/Sound.h"
#include "measures/MenuLayout.h"
#include "render/Camera.h"
#include "render/FrameControl.h"
#include "render/ImagePrefetch.h"
#include "render/Light.h"
#include "render/Mesh.h"
#include "render/RaceRenderer.h"
#include "render/TextRenderer.h"
#include "render/Texture.h"
#include "scene/SceneNode.h"
#include "world/GameWorld.h"

SceneNode* menuRoot = nullptr;
Camera* menuCamera = nullptr;
tavo::Scene::ColoredMeshSceneObject* pressText = nullptr;
tavo::Scene::ColoredMeshSceneObject* titleText = nullptr;
static MenuTransition titleTransition;
bool menuFilesQueued = false;
std::function<void(Game::RaceGame&)> raceObserver;
static RaceMode chosenRaceMode = RaceMode::Endless;

const MenuTransition& menuState() { return titleTransition; }
void setMenuState(const MenuTransition& state) { titleTransition = state; }
RaceMode selectedRaceMode() { return chosenRaceMode; }
void setSelectedRaceMode(RaceMode mode) { chosenRaceMode = mode; }

namespace {

const glm::mat4 kIdentity(1.0f);

// Wall-clock time each title frame gives the warm-up, in seconds: a step that compiles a program
// takes longer on its own, and a frame runs at least one step.
constexpr double kWarmUpSlice = 1.0 / 60.0;

// The race started from the menu, and the menu's return from it.
void startRace() {
  titleTransition = MenuTransition();
  finishMenuSetUp();
  finishRaceWarmUp();
  auto* race = new Game::RaceGame(window, chosenRaceMode);
  if (SoundSystem::soundEnabled) SoundSystem::playMusic(RaceStartMusic, true);
  if (raceObserver) raceObserver(*race);
  race->run();
  SoundSystem::setPaused(SoundSystem::musicChannel(), true);
  SoundSystem::setPaused(SoundSystem::effectsChannel(), true);
  delete race;
  keepSettings();
  activeCamera = menuCamera;
  setShownScreen(GameScreen::Title);
  resetMenu();
  SoundSystem::startTitleLoop();
}

}  // namespace

void resetMenu() {
  if (titleText == nullptr || pressText == nullptr) return;  // still to come in the set-up
  titleText->modelMatrix = kIdentity;
  titleText->translate(menu::kTitlePosition);
  pressText->modelMatrix = kIdentity;
  pressText->translate(menu::kPressTextPosition);
}

void prefetchMenuFiles() {
  if (menuFilesQueued) return;
  menuFilesQueued = true;
  // The backdrop's files only: whatever else the workers read beside the window's opening takes
  // the processor from it.
  prefetchImages({menu::kWelcomeTexture});
  prefetchModels({menu::kWelcomeModel});
}

namespace {

// Set by prefetchOtherFiles, cleared by destroyMenu.
bool otherFilesQueued = false;

// Everything under Textures/ and Geometry/ that prefetchMenuFiles left, the title's text models
// first: the title's set-up steps wait for them.
void prefetchOtherFiles() {
  if (otherFilesQueued) return;
  otherFilesQueued = true;
  const std::vector<std::string> shown = {menu::kWelcomeTexture, menu::kWelcomeModel};
  const std::vector<std::string> textModels = {menu::kCreditsModel, menu::kPressTextModel, menu::kTitleModel};
  const auto allBut = [](std::vector<std::string> files, const std::vector<std::string>& first,
                         const std::vector<std::string>& second) {
    const auto listed = [](const std::vector<std::string>& list, const std::string& file) {
      return std::find(list.begin(), list.end(), file) != list.end();
    };
    files.erase(
        std::remove_if(files.begin(), files.end(),
                       [&](const std::string& file) { return listed(first, file) || listed(second, file); }),
        files.end());
    return files;
  };
  prefetchModels(textModels);
  prefetchModels(allBut(listedDataFiles("Geometry/"), shown, textModels));
  prefetchImages(allBut(listedDataFiles("Textures/"), shown, {}));
}

// The title's set-up after its first frame: each step adds one part of the title. All done once
// the title is whole.
using SetUpStep = void (*)();
std::vector<SetUpStep> setUpSteps;
size_t nextSetUpStep = 0;
// Whether the race-mode line and the settings hint may be drawn: the text renderer was set up.
bool titleLinesReady = false;
// Set by startMenuSetUp, cleared by the first menuTransition after it: the frame that shows the
// title first ends at its swap, so that nothing delays the picture's arrival.
bool firstTitleFrame = false;
// The welcome panel's picture (owned by the texture cache).
Texture* backdropPicture = nullptr;

tavo::Scene::ColoredMeshSceneObject* addTextModel(const char* model, const glm::vec3& position, float grey) {
  auto* text = new tavo::Scene::ColoredMeshSceneObject(model, kIdentity, "Shader/colorShader.vert",
                                                       "Shader/worldBackgroundShader.frag", grey, grey, grey);
  text->translate(position);
  menuRoot->addObject(text);
  return text;
}

void sharpenBackdrop() { backdropPicture->uploadFullSize(); }

void addCredits() { addTextModel(menu::kCreditsModel, menu::kCreditsPosition, 0.0f); }
void addPressText() { pressText = addTextModel(menu::kPressTextModel, menu::kPressTextPosition, 0.34f); }
void addTitleText() { titleText = addTextModel(menu::kTitleModel, menu::kTitlePosition, 0.34f); }

void setUpTitleLines() {
  if (fontShader() == nullptr) initTextRenderer(framebufferWidth(), framebufferHeight());
  titleLinesReady = true;
}

void setUpSound() {
  SoundSystem::init();
  SoundSystem::setVolumes(settings.musicVolume, settings.effectsVolume);
  SoundSystem::startTitleLoop();
}

// The race's targets, then the warm-up of what a race builds, which needs them.
void setUpRaceRendering() {
  setupRenderTargets(framebufferWidth(), framebufferHeight(), settings.quality);
  beginRaceWarmUp();
}

bool runNextSetUpStep() {
  if (nextSetUpStep >= setUpSteps.size()) return false;
  prefetchOtherFiles();
  setUpSteps[nextSetUpStep++]();
  return true;
}

}  // namespace

void startMenuSetUp() {
  prefetchMenuFiles();
  enableDepthTest();
  measureWindow();
  setViewport(framebufferWidth(), framebufferHeight());

  menuRoot = new SceneNode(kIdentity);
  // The backdrop: one small model, one picture read ahead (its full size comes a frame later) and
  // one program.
  backdropPicture = getTextureSmallerFirst(menu::kWelcomeTexture);
  menuRoot->addObject(
      new tavo::Scene::TexturedMeshSceneObject(menu::kWelcomeModel, kIdentity, "Shader/vbo_vao.vert",
                                               "Shader/worldBackgroundShader.frag", menu::kWelcomeTexture));

  menuCamera = new Camera(kIdentity);
  followMenuPictureSize();
  menuCamera->translate(glm::vec3(0.0f, 0.0f, menu::kCameraDistance));
  activeCamera = menuCamera;

  titleTransition = MenuTransition();
  setShownScreen(GameScreen::Title);
  restartFrameClock();
  titleLinesReady = false;
  firstTitleFrame = true;
  // The backdrop's full size, the two lines, the sound and the race's targets while the workers
  // parse the text models, then those in the order the scene keeps them.
  setUpSteps = {sharpenBackdrop, setUpTitleLines, setUpSound,  setUpRaceRendering,
                addCredits,      addPressText,    addTitleText};
  nextSetUpStep = 0;
}

void finishMenuSetUp() {
  while (runNextSetUpStep()) {
  }
}

bool menuSetUpDone() { return menuRoot != nullptr && nextSetUpStep >= setUpSteps.size(); }

void setUpMenu() {
  startMenuSetUp();
  finishMenuSetUp();
  firstTitleFrame = false;
}

void chooseRaceMode() {
  if (titleTransition.started) return;
  if (isKeyDown(GLFW_KEY_LEFT)) chosenRaceMode = RaceMode::Endless;
  if (isKeyDown(GLFW_KEY_RIGHT)) chosenRaceMode = RaceMode::Daily;
}

std::vector<Game::TextLine> titleLines(int width, int height, RaceMode chosen, bool padConnected) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  std::vector<Game::TextLine> lines;
  // The two ways to race, laid out for 1080 pixels between the press text and the credits: the
  // chosen one bright with a dark rim, the other dark and thin on the bright ground.
  const float unit = h / 1080.0f;
  const glm::vec3 chosenColour(1.0f, 0.78f, 0.2f), otherColour(0.3f);
  const bool daily = chosen == RaceMode::Daily;
  const float x = 0.5f * w - 330.0f * unit, y = 0.15f * h;
  lines.push_back({daily ? "  Endless" : "[Endless]", x, y, 0.8f * unit, daily ? otherColour : chosenColour});
  const std::string dailyText = "Daily " + dayName(todayUtc());
  lines.push_back({daily ? "[" + dailyText + "]" : " " + dailyText, x + 270.0f * unit, y, 0.8f * unit,
                   daily ? chosenColour : otherColour});

  // The keys, small, in the two lower corners: driving on the left, the title's own on the right
  // above the settings hint. A connected pad adds its buttons.
  const float s = Game::overlayScale(width, height);
  const float scale = 0.55f * s, step = 34.0f * s, margin = 30.0f * s;
  const glm::vec3 keyColour(0.12f);
  const std::vector<std::string> drive =
      padConnected
          ? std::vector<std::string>{"Up, pad A or RT: accelerate", "Down, pad B or LT: brake",
                                     "Left / Right, pad stick: steer", "Space, pad X or RB: boost"}
          : std::vector<std::string>{"Up: accelerate", "Down: brake", "Left / Right: steer", "Space: boost"};
  for (size_t i = 0; i < drive.size(); ++i)
    lines.push_back(
        {drive[i], margin, margin + step * static_cast<float>(drive.size() - i), scale, keyColour});
  const std::vector<std::string> title =
      padConnected
          ? std::vector<std::string>{"Left / Right, pad stick: way to race", "Space, pad Start: race",
                                     "Q, pad Back: quit", "Pad Y: settings"}
          : std::vector<std::string>{"Left / Right: way to race", "Space: race", "Q: quit"};
  for (size_t i = 0; i < title.size(); ++i)
    lines.push_back({title[i], w - margin - textWidth(title[i], scale),
                     margin + 12.0f * s + step * static_cast<float>(title.size() - i), scale, keyColour});
  return lines;
}

void drawRaceModeLine() {
  // The race releases the text renderer when it ends; the title takes it up again.
  if (fontShader() == nullptr) initTextRenderer(framebufferWidth(), framebufferHeight());
  useFlatDrawState();
  for (const Game::TextLine& line :
       titleLines(framebufferWidth(), framebufferHeight(), chosenRaceMode, gamepadConnected()))
    renderText(line.text, line.x, line.y, line.scale, line.colour);
}

void followMenuPictureSize() {
  // The field-of-view argument goes to GLM as radians as it stands (measures/MenuLayout.h says why).
  const float aspect = framebufferHeight() > 0
                           ? static_cast<float>(framebufferWidth()) / static_cast<float>(framebufferHeight())
                           : 16.0f / 9.0f;
  menuCamera->projectionMatrix =
      glm::perspective(menu::kFieldOfViewArgument, aspect, menu::kNearPlane, menu::kFarPlane);
}

void menuInput() {
  chooseRaceMode();
  // A key that leaves the title's first look needs the whole title.
  if (!menuSetUpDone() && (isKeyDown(GLFW_KEY_SPACE) || isKeyDown(GLFW_KEY_S))) finishMenuSetUp();
  if (settingsKeyPressed() && !titleTransition.started) {
    runSettingsScreen();
    if (followWindow()) followMenuPictureSize();
    return;
  }
  if (!isKeyDown(GLFW_KEY_SPACE)) return;
  if (!titleTransition.started) SoundSystem::stopTitleLoop();
  if (!titleTransition.started && SoundSystem::soundEnabled) SoundSystem::playMusic(MenuJingle, false);
  pressText->translate(glm::vec3(0.0f, 0.0f, menu::kPressTextHideStep));
  titleTransition.started = true;
}

void menuDraw() {
  menuRoot->update(0.0f);
  // The title's own pass: plain, through the menu camera, without light (its programs take none).
  const RaceRenderer* renderer = raceRenderer();
  menuRoot->draw(describePass(PassKind::Plain, *menuCamera, nullptr,
                              renderer != nullptr ? renderer->shadowMapUnit() : 0, 0.0f));
  if (!titleLinesReady) return;
  drawRaceModeLine();
  if (!titleTransition.started) drawSettingsHint();
}

void menuTransition(float frameSeconds) {
  if (firstTitleFrame) {
    firstTitleFrame = false;
    prefetchOtherFiles();
  } else if (!menuSetUpDone()) {
    // The rest at once: the title stands still until Space, so one longer frame shows nothing,
    // while a frame a step would add a title frame's drawing per step before the warm-up.
    finishMenuSetUp();
  } else if (!raceCachesWarm()) {
    continueRaceWarmUp(kWarmUpSlice);
  }
  if (!titleTransition.started) return;
  if (static_cast<double>(titleTransition.waitTime) < 2.2) {
    titleTransition.waitTime += frameSeconds;
  } else if (titleTransition.tiltAngle <= 0.5f) {
    titleTransition.tiltAngle += 2.0f * frameSeconds;
    titleText->rotate(titleTransition.tiltAngle, glm::vec3(0.0f, 0.0f, 1.0f));
  } else if (titleTransition.slideStep > -1.5f) {
    titleTransition.slideStep -= 5.0f * frameSeconds;
    titleText->translate(glm::vec3(titleTransition.slideStep, 0.0f, 0.0f));
  } else {
    startRace();
  }
}

void destroyMenu() {
  menuFilesQueued = false;
  otherFilesQueued = false;
  if (activeCamera == menuCamera) activeCamera = nullptr;
  delete menuCamera;
  menuCamera = nullptr;
  delete menuRoot;
  menuRoot = nullptr;
  pressText = nullptr;
  titleText = nullptr;
  setUpSteps.clear();
  nextSetUpStep = 0;
  titleLinesReady = false;
  firstTitleFrame = false;
}
