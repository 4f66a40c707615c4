#include "app/TitleMenu.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CacheWarmUp.h"
#include "app/DataFolder.h"
#include "app/Display.h"
#include "app/MenuLayout.h"
#include "app/RaceGame.h"
#include "app/Settings.h"
#include "app/SettingsScreen.h"
#include "base/Input.h"
#include "base/Sound.h"
#include "render/Camera.h"
#include "render/ImagePrefetch.h"
#include "render/Mesh.h"
#include "render/FrameControl.h"
#include "render/Light.h"
#include "render/RaceRenderer.h"
#include "render/TextRenderer.h"
#include "scene/SceneNode.h"
#include "world/GameWorld.h"

SceneNode* menuRoot = nullptr;
Camera* menuCamera = nullptr;
tavo::Scene::ColoredMeshSceneObject* pressText = nullptr;
tavo::Scene::ColoredMeshSceneObject* titleText = nullptr;
MenuTransition menuState;
bool menuFilesQueued = false;
std::function<void(Game::RaceGame&)> raceObserver;
RaceMode selectedRaceMode = RaceMode::Endless;

namespace {

const glm::mat4 kIdentity(1.0f);

// Wall-clock time each title frame gives the warm-up, in seconds: a step that compiles a program
// takes longer on its own, and a frame runs at least one step.
constexpr double kWarmUpSlice = 1.0 / 60.0;

// The race started from the menu, and the menu's return from it.
void startRace() {
  menuState = MenuTransition();
  finishRaceWarmUp();
  auto* race = new Game::RaceGame(window, selectedRaceMode);
  if (SoundSystem::soundEnabled) SoundSystem::playMusic(RaceStartMusic, true);
  if (raceObserver) raceObserver(*race);
  race->run();
  SoundSystem::setPaused(SoundSystem::musicChannel, true);
  SoundSystem::setPaused(SoundSystem::effectsChannel, true);
  delete race;
  keepSettings();
  activeCamera = menuCamera;
  shownScreen = GameScreen::Title;
  resetMenu();
}

}  // namespace

void resetMenu() {
  titleText->modelMatrix = kIdentity;
  titleText->translate(menu::kTitlePosition);
  pressText->modelMatrix = kIdentity;
  pressText->translate(menu::kPressTextPosition);
}

void prefetchMenuFiles() {
  if (menuFilesQueued) return;
  menuFilesQueued = true;
  // The title's own files first: its first frame waits for them.
  const std::vector<std::string> titleImages = {menu::kWelcomeTexture};
  const std::vector<std::string> titleModels = {menu::kWelcomeModel, menu::kCreditsModel, menu::kPressTextModel,
                                                menu::kTitleModel};
  const auto allBut = [](std::vector<std::string> files, const std::vector<std::string>& first) {
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const std::string& file) {
                                 return std::find(first.begin(), first.end(), file) != first.end();
                               }),
                files.end());
    return files;
  };
  prefetchImages(titleImages);
  prefetchImages(allBut(listedDataFiles("Textures/"), titleImages));
  prefetchModels(titleModels);
  prefetchModels(allBut(listedDataFiles("Geometry/"), titleModels));
}

void setUpMenu() {
  prefetchMenuFiles();
  SoundSystem::init();
  SoundSystem::setVolumes(settings.musicVolume, settings.effectsVolume);
  enableDepthTest();
  framebufferWidth = startupOptions.width;
  framebufferHeight = startupOptions.height;
  if (window != nullptr) glfwGetFramebufferSize(window, &framebufferWidth, &framebufferHeight);
  setViewport(framebufferWidth, framebufferHeight);

  menuRoot = new SceneNode(kIdentity);

  auto* welcomePanel = new tavo::Scene::TexturedMeshSceneObject(
      menu::kWelcomeModel, kIdentity, "Shader/vbo_vao.vert", "Shader/worldBackgroundShader.frag",
      menu::kWelcomeTexture);
  menuRoot->addObject(welcomePanel);

  auto* creditsText = new tavo::Scene::ColoredMeshSceneObject(
      menu::kCreditsModel, kIdentity, "Shader/colorShader.vert",
      "Shader/worldBackgroundShader.frag", 0.0f, 0.0f, 0.0f);
  creditsText->translate(menu::kCreditsPosition);
  menuRoot->addObject(creditsText);

  pressText = new tavo::Scene::ColoredMeshSceneObject(
      menu::kPressTextModel, kIdentity, "Shader/colorShader.vert",
      "Shader/worldBackgroundShader.frag", 0.34f, 0.34f, 0.34f);
  pressText->translate(menu::kPressTextPosition);
  menuRoot->addObject(pressText);

  titleText = new tavo::Scene::ColoredMeshSceneObject(
      menu::kTitleModel, kIdentity, "Shader/colorShader.vert",
      "Shader/worldBackgroundShader.frag", 0.34f, 0.34f, 0.34f);
  resetMenu();
  menuRoot->addObject(titleText);

  menuCamera = new Camera(kIdentity);
  followMenuPictureSize();
  menuCamera->translate(glm::vec3(0.0f, 0.0f, menu::kCameraDistance));
  activeCamera = menuCamera;

  menuState = MenuTransition();
  shownScreen = GameScreen::Title;
  previousTime = currentTime();
  setupRenderTargets(framebufferWidth, framebufferHeight, settings.quality);
  beginRaceWarmUp();
}

void chooseRaceMode() {
  if (menuState.started) return;
  if (isKeyDown(GLFW_KEY_LEFT)) selectedRaceMode = RaceMode::Endless;
  if (isKeyDown(GLFW_KEY_RIGHT)) selectedRaceMode = RaceMode::Daily;
}

void drawRaceModeLine() {
  // The race releases the text renderer when it ends; the title takes it up again.
  if (fontShader == nullptr) initTextRenderer(framebufferWidth, framebufferHeight);
  const float w = static_cast<float>(framebufferWidth);
  const float h = static_cast<float>(framebufferHeight);
  // Laid out for 1080 pixels, between the press text and the credits, dark on the bright ground.
  const float unit = h / 1080.0f;
  const glm::vec3 chosen(0.05f, 0.1f, 0.3f), other(0.5f);
  const bool daily = selectedRaceMode == RaceMode::Daily;
  const float x = 0.5f * w - 330.0f * unit, y = 0.15f * h;
  useFlatDrawState();
  renderText(daily ? "  Endless" : "[Endless]", x, y, 0.8f * unit, daily ? other : chosen);
  const std::string dailyText = "Daily " + dayName(todayUtc());
  renderText(daily ? "[" + dailyText + "]" : " " + dailyText, x + 270.0f * unit, y, 0.8f * unit,
             daily ? chosen : other);
}

void followMenuPictureSize() {
  // The field-of-view argument goes to GLM as radians as it stands (app/MenuLayout.h says why).
  const float aspect = framebufferHeight > 0
                           ? static_cast<float>(framebufferWidth) / static_cast<float>(framebufferHeight)
                           : 16.0f / 9.0f;
  menuCamera->projectionMatrix =
      glm::perspective(menu::kFieldOfViewArgument, aspect, menu::kNearPlane, menu::kFarPlane);
}

void menuInput() {
  chooseRaceMode();
  if (settingsKeyPressed() && !menuState.started) {
    runSettingsScreen();
    if (followWindow()) followMenuPictureSize();
    return;
  }
  if (!isKeyDown(GLFW_KEY_SPACE)) return;
  if (!menuState.started && SoundSystem::soundEnabled) SoundSystem::playMusic(MenuJingle, false);
  pressText->translate(glm::vec3(0.0f, 0.0f, menu::kPressTextHideStep));
  menuState.started = true;
}

void menuDraw() {
  menuRoot->update(0.0f);
  menuRoot->draw();
  drawRaceModeLine();
  if (!menuState.started) drawSettingsHint();
}

void menuTransition() {
  if (!raceCachesWarm()) continueRaceWarmUp(kWarmUpSlice);
  if (!menuState.started) return;
  if (static_cast<double>(menuState.waitTime) < 2.2) {
    menuState.waitTime += frameTime;
  } else if (menuState.tiltAngle <= 0.5f) {
    menuState.tiltAngle += 2.0f * frameTime;
    titleText->rotate(menuState.tiltAngle, glm::vec3(0.0f, 0.0f, 1.0f));
  } else if (menuState.slideStep > -1.5f) {
    menuState.slideStep -= 5.0f * frameTime;
    titleText->translate(glm::vec3(menuState.slideStep, 0.0f, 0.0f));
  } else {
    startRace();
  }
}

void destroyMenu() {
  menuFilesQueued = false;
  if (activeCamera == menuCamera) activeCamera = nullptr;
  delete menuCamera;
  menuCamera = nullptr;
  delete menuRoot;
  menuRoot = nullptr;
  pressText = nullptr;
  titleText = nullptr;
}
