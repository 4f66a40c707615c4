/*
 * Keeps three kinds of size in step: the window's in screen coordinates, the framebuffer's in
 * pixels and the ones in `settings`. followWindow opens a frame, taking key presses and size
 * changes; presentFrame closes it, saving the picture the former asked for just before the swap.
 * Mode changes go through applyDisplayMode, which only asks GLFW for them: the stored sizes catch
 * up at the next followWindow or measureWindow.
 */
#include "app/Display.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>

#include "app/AtomicFile.h"
#include "app/Settings.h"
#include "base/Input.h"
#include "render/FrameControl.h"
#include "render/RaceRenderer.h"
#include "render/Screenshot.h"
#include "render/TextRenderer.h"

GLFWwindow* window = nullptr;
int windowWidth = 0;
int windowHeight = 0;
static int pixelsWide = 0;
static int pixelsHigh = 0;

int framebufferWidth() { return pixelsWide; }
int framebufferHeight() { return pixelsHigh; }
void setFramebufferSize(int width, int height) {
  pixelsWide = width;
  pixelsHigh = height;
}

namespace {

bool screenshotWanted = false;
// Each combination's state at the last poll, so that a key held down counts once.
bool f11WasDown = false, altEnterWasDown = false, f12WasDown = false;

// True on the poll a key combination is first seen down.
bool pressedNow(bool down, bool& wasDown) {
  const bool pressed = down && !wasDown;
  wasDown = down;
  return pressed;
}

bool windowSizeKept(int width, int height) {
  return width >= kSmallestSide && height >= kSmallestSide && width <= kLargestSide &&
         height <= kLargestSide && displayCanMake(width, height);
}

void toggleFullscreen() {
  // Flipped first, because applyDisplayMode reads the setting to know which way to go.
  settings.fullscreen = !settings.fullscreen;
  displayChosenByPlayer();
  applyDisplayMode();
}

}  // namespace

bool followWindow() {
  const bool altDown = isKeyDown(GLFW_KEY_LEFT_ALT) || isKeyDown(GLFW_KEY_RIGHT_ALT);
  // The single | runs both calls. With ||, an F11 press would skip the Alt+Enter update, and a
  // combination already held could count as new a frame later and toggle back.
  const bool toggle =
      pressedNow(isKeyDown(GLFW_KEY_F11), f11WasDown) |
      pressedNow(altDown && (isKeyDown(GLFW_KEY_ENTER) || isKeyDown(GLFW_KEY_KP_ENTER)), altEnterWasDown);
  if (pressedNow(isKeyDown(GLFW_KEY_F12), f12WasDown)) screenshotWanted = true;
  if (window == nullptr) return false;
  if (toggle) toggleFullscreen();

  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  // Leaving before anything is stored keeps the last real sizes, so a zero never reaches the
  // settings, the viewport or the projection.
  if (width <= 0 || height <= 0) return false;
  glfwGetWindowSize(window, &windowWidth, &windowHeight);
  // A window made smaller or larger than a window may be here (a 1 x 1 window drag, a resize
  // beyond what the display makes) is not kept: the next start would refuse it.
  if (glfwGetWindowMonitor(window) == nullptr && !settings.fullscreen &&
      (windowWidth != settings.windowedWidth || windowHeight != settings.windowedHeight) &&
      windowSizeKept(windowWidth, windowHeight)) {
    settings.windowedWidth = windowWidth;
    settings.windowedHeight = windowHeight;
    displayChosenByPlayer();
  }
  // measureWindow stores the same two numbers without touching the viewport, so a change it has
  // already taken in is not reported here.
  if (width == pixelsWide && height == pixelsHigh) return false;
  pixelsWide = width;
  pixelsHigh = height;
  setViewport(width, height);
  if (raceRenderer() != nullptr) raceRenderer()->resize(width, height);
  if (fontShader() != nullptr) setTextProjection(width, height);
  return true;
}

void measureWindow() {
  if (window == nullptr) return;
  glfwGetWindowSize(window, &windowWidth, &windowHeight);
  glfwGetFramebufferSize(window, &pixelsWide, &pixelsHigh);
}

bool windowMinimised() {
  if (window == nullptr) return false;
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  // Either sign is enough: an iconified window may still report its old framebuffer size.
  return width <= 0 || height <= 0 || glfwGetWindowAttrib(window, GLFW_ICONIFIED);
}

void applyDisplayMode() {
  if (window == nullptr) return;
  if (settings.fullscreen) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (monitor == nullptr) return;
    // 60 is the refresh rate asked for, in Hz.
    glfwSetWindowMonitor(window, monitor, 0, 0, settings.fullscreenWidth, settings.fullscreenHeight, 60);
  } else if (glfwGetWindowMonitor(window) != nullptr) {
    glfwSetWindowMonitor(window, nullptr, 0, 0, settings.windowedWidth, settings.windowedHeight, 0);
  } else {
    // Already a window: only its size changes, and it stays where the player put it.
    glfwSetWindowSize(window, settings.windowedWidth, settings.windowedHeight);
  }
}

std::vector<std::pair<int, int>> sizeChoices(bool fullscreen) {
  static const std::vector<std::pair<int, int>> kWindowSizes = {
      {1024, 600}, {1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}};
  std::vector<std::pair<int, int>> sizes;
  if (fullscreen) {
    GLFWmonitor* monitor = window != nullptr ? glfwGetPrimaryMonitor() : nullptr;
    int count = 0;
    // Without a monitor count stays 0, so the loop never touches the null list.
    const GLFWvidmode* modes = monitor != nullptr ? glfwGetVideoModes(monitor, &count) : nullptr;
    for (int i = 0; i < count; ++i) sizes.emplace_back(modes[i].width, modes[i].height);
  } else {
    sizes = kWindowSizes;
  }
  const std::pair<int, int> current =
      fullscreen ? std::make_pair(settings.fullscreenWidth, settings.fullscreenHeight)
                 : std::make_pair(settings.windowedWidth, settings.windowedHeight);
  // Added even when listed already; the unique below drops the double, as it does monitor modes
  // that differ only in refresh rate.
  sizes.push_back(current);
  // By area, then by width: 1200 x 1200 and 1600 x 900 both cover 1,440,000, and 1200 comes first.
  // Breaking the tie puts equal pairs side by side, which unique needs.
  std::sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) {
    return a.first * a.second != b.first * b.second ? a.first * a.second < b.first * b.second : a < b;
  });
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

// Acts on the calling thread's current context, so one has to be current.
void applyVerticalSync() { glfwSwapInterval(settings.vsync ? 1 : 0); }

void presentFrame() {
  // Before the swap, since the back buffer's contents are undefined after it. The flag is cleared
  // first, so a failed save is not tried again every frame.
  if (screenshotWanted) {
    screenshotWanted = false;
    takeScreenshot();
  }
  glfwSwapBuffers(window);
}

std::string screenshotFolder() {
  const char* pictures = std::getenv("XDG_PICTURES_DIR");
  // A relative value such as "Pictures" is passed over for HOME, as it would depend on the working
  // directory.
  if (pictures != nullptr && pictures[0] == '/') return std::string(pictures) + "/vortrack";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/Pictures/vortrack";
  return std::string();
}

std::string takeScreenshot() {
  const std::string folder = screenshotFolder();
  if (folder.empty() || !makeFolders(folder)) {
    std::cout << "Could not save a screenshot in " << (folder.empty() ? "~/Pictures" : folder) << ": "
              << (folder.empty() ? "HOME is not set" : std::strerror(errno)) << std::endl;
    return std::string();
  }
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  std::string path = folder + "/vortrack-" + stamp + ".png";
  struct stat info;
  // The stamp counts whole seconds, so two pictures within one second would share a name. stat
  // returning 0 means the name is taken.
  for (int number = 2; stat(path.c_str(), &info) == 0; ++number)
    path = folder + "/vortrack-" + stamp + "-" + std::to_string(number) + ".png";
  int width = pixelsWide, height = pixelsHigh;
  if (window != nullptr) glfwGetFramebufferSize(window, &width, &height);
  if (!saveFramePng(width, height, path)) {
    std::cout << "Could not save a screenshot as " << path << std::endl;
    return std::string();
  }
  std::cout << "Screenshot saved as " << path << std::endl;
  return path;
}
