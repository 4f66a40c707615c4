#include "app/Application.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "app/BestScore.h"
#include "app/DataFolder.h"
#include "app/Display.h"
#include "app/Settings.h"
#include "app/TitleMenu.h"
#include "base/CloseSignals.h"
#include "base/FatalError.h"
#include "base/Heap.h"
#include "base/Input.h"
#include "base/Sound.h"
#include "render/FrameControl.h"
#include "render/ImagePrefetch.h"
#include "render/Mesh.h"
#include "render/RaceRenderer.h"
#include "render/Shader.h"
#include "render/TextRenderer.h"
#include "render/Texture.h"
#include "world/GameWorld.h"

StartupOptions startupOptions;

namespace {

template <typename T>
bool extract(const char* text, T& value) {
  std::istringstream stream{std::string(text)};
  stream >> value;
  return !stream.fail();
}

void printUsage(std::ostream& out) {
  out << "Usage: vortrack [WIDTH HEIGHT FULLSCREEN]\n"
         "A 3D arcade racer on an endless street through three worlds.\n"
         "\n"
         "  WIDTH HEIGHT  window size in pixels (default 1920 1080)\n"
         "  FULLSCREEN    1 to fill the primary monitor, 0 for a window (default 1)\n"
         "  --help        show this help and exit\n"
         "  --version     show the version and exit\n"
         "\n"
         "Keys: Space starts a race and Q quits in the menu. In a race the arrow keys drive,\n"
         "Space spends boost, Escape ends the race and F1 shows the other keys.\n";
}

// A single argument is never a window size: it asks for the help or the version, or is a mistake
// that would otherwise start the game fullscreen.
[[noreturn]] void answerSingleArgument(const std::string& argument) {
  if (argument == "--help" || argument == "-h") {
    printUsage(std::cout);
    std::exit(0);
  }
  if (argument == "--version") {
    std::cout << "vortrack " << VORTRACK_VERSION << std::endl;
    std::exit(0);
  }
  std::cerr << "vortrack: unknown argument '" << argument << "'\n\n";
  printUsage(std::cerr);
  std::exit(1);
}

// GLFW's own words for its last failure; a start-up failure prints them after its message.
std::string lastGlfwError;

void recordGlfwError(int code, const char* description) {
  lastGlfwError = "GLFW error " + std::to_string(code) + ": " + (description != nullptr ? description : "");
}

// The start-up message followed by GLFW's reason, on a line of its own.
std::string withGlfwReason(const std::string& message) {
  return message + "\n" + (lastGlfwError.empty() ? std::string("GLFW gave no reason") : lastGlfwError);
}

// A size the display cannot make (app/Settings.h) is a mistake on the command line: said with the
// usage, as for any other bad argument, before a window is tried. The settings file never gives
// one: its reader takes such a size back to the default.
void refuseImpossibleSize(const StartupOptions& options) {
  const long long width = options.width, height = options.height;
  if (width <= kLargestWindowSide && height <= kLargestWindowSide && width * height <= kLargestWindowPixels)
    return;
  std::cerr << "vortrack: a window of " << width << " x " << height
            << " is larger than the display can make (at most " << kLargestWindowSide << " pixels a side and "
            << kLargestWindowPixels << " in all";
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr)
    std::cerr << "; the screen is " << mode->width << " x " << mode->height;
  std::cerr << ")\n\n";
  printUsage(std::cerr);
  glfwTerminate();
  std::exit(1);
}

// A fatal message must be seen and answered on the terminal: leave fullscreen and hide the window.
void getWindowOutOfTheWay() {
  if (window == nullptr) return;
  if (glfwGetWindowMonitor(window) != nullptr) glfwSetWindowMonitor(window, nullptr, 0, 0, 640, 480, 0);
  glfwHideWindow(window);
  glfwPollEvents();
}

}  // namespace

StartupOptions parseCommandLine(int argc, char** argv) {
  StartupOptions options;
  if (argc == 2) answerSingleArgument(argv[1]);
  if (argc != 4) return options;

  std::cout << "you are executing '" << argv[0] << "'" << std::endl;
  options.fromCommandLine = true;
  if (!extract(argv[1], options.width))
    fatalError("You failed with the first command line argument, please insert integer!");
  if (!extract(argv[2], options.height))
    fatalError("You failed with the second command line argument, please insert integer!");
  if (!extract(argv[3], options.fullscreen))
    fatalError("You failed with the thirf command line argument, please insert boolean!");
  return options;
}

void openWindow(const StartupOptions& options) {
  glfwSetErrorCallback(recordGlfwError);
  lastGlfwError.clear();
  if (!glfwInit()) fatalError(withGlfwReason("ERROR: Could not init GLFW!"));
  refuseImpossibleSize(options);

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  GLFWmonitor* monitor = nullptr;
  if (options.fullscreen) {
    monitor = glfwGetPrimaryMonitor();
    glfwWindowHint(GLFW_REFRESH_RATE, 60);
  }

  // GLFW rejects a size of zero or below itself; guard it anyway so no driver ever sees one.
  if (options.width > 0 && options.height > 0)
    window = glfwCreateWindow(options.width, options.height, "Vortrack", monitor, nullptr);
  if (window == nullptr) {
    const std::string reason = options.width > 0 && options.height > 0
                                   ? withGlfwReason("No window ...")
                                   : "No window ...\nA window of " + std::to_string(options.width) + " x " +
                                         std::to_string(options.height) + " has no pixels";
    glfwTerminate();
    fatalError(reason);
  }

  glfwMakeContextCurrent(window);
  setInputWindow(window);
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) {
    glfwTerminate();
    fatalError("ERROR: Could not init GLEW!");
  }
  glGetError();  // GLEW's probing may leave one error behind
  setBeforeFatalMessage(getWindowOutOfTheWay);
  // The heap written beside the opening is now the title's.
  releaseHeapReserve();
}

void shutdown() {
  keepSettings();
  stopImagePrefetch();
  stopModelPrefetch();
  destroyMenu();
  releaseRenderTargets();
  destroyWorlds();
  clearMeshCache();
  clearShaderCache();
  clearTextureCache();
  clearGlyphTable();
  SoundSystem::release();
  setInputWindow(nullptr);
  setBeforeFatalMessage(nullptr);
  glfwTerminate();
  window = nullptr;
}

bool runMainLoopFrame() {
  const float seconds = tickFrameClock();
  // One poll a frame: a tap shorter than a frame reads as down only until the next poll, so
  // every key this frame reads must come from this one (another poll while drawing dropped it).
  pollEvents();
  if (followWindow()) followMenuPictureSize();

  if (windowMinimised()) {
    // Nothing to draw into: wait for the window to come back rather than spin.
    waitEvents(0.1);
  } else {
    clearFrame();
    setClearColour(0.0f, 0.0f, 0.0f, 0.0f);

    menuInput();
    menuDraw();

    presentFrame();
  }

  if (isKeyDown(GLFW_KEY_Q)) {
    requestClose();
    return false;
  }
  if (closeRequested()) return false;

  menuTransition(seconds);
  return true;
}

int runApplication(int argc, char** argv) {
  installCloseSignalHandlers();
  startupOptions = parseCommandLine(argc, argv);
  enterDataFolder();
  loadBestScore();
  startSettings(startupOptions.fromCommandLine, startupOptions.width, startupOptions.height,
                startupOptions.fullscreen);
  startupOptions.width = settings.width();
  startupOptions.height = settings.height();
  startupOptions.fullscreen = settings.fullscreen;
  prefetchMenuFiles();
  openWindow(startupOptions);
  // The game's own choice; other programs that open the window (the bench) keep the driver's.
  applyVerticalSync();
  startMenuSetUp();
  while (runMainLoopFrame()) {
  }
  shutdown();
  // Ctrl-C, SIGTERM or SIGHUP closed the game: end by that signal, as a shell expects.
  endByCloseSignal();
  return 0;
}
