#pragma once
// The game's one window through a run: it follows the size the player gives it, switches between
// fullscreen and a window (F11 or Alt+Enter, and the settings screen), applies the vertical sync
// setting, and saves the frame as a picture on F12. Every screen's loop calls followWindow once a
// frame after polling and presentFrame instead of swapping.
#include <string>
#include <utility>
#include <vector>

struct GLFWwindow;

// The only window; set by openWindow and cleared by shutdown (app/Application.cpp), handed to
// every race.
extern GLFWwindow* window;
// The window's size in screen coordinates, as glfwGetWindowSize reads it. Written only here
// (followWindow, measureWindow); read by the race.
extern int windowWidth;
extern int windowHeight;
// The framebuffer the picture goes to, in pixels (more than the window's screen coordinates on a
// high-density screen). Written only here (followWindow, measureWindow; setFramebufferSize is for
// the tests that lay a screen out at another size); read by the title, the race, its overlay, the
// score screen and the settings screen.
int framebufferWidth();
int framebufferHeight();
void setFramebufferSize(int width, int height);

// Takes F11 / Alt+Enter (fullscreen and back) and F12 (a screenshot of this frame), then reads
// the window's size. When the framebuffer changed size, the viewport, the race renderer and the
// text projection follow at once and the result is true: the caller adjusts its camera's aspect.
// A window resized by the player becomes the windowed size of the settings. A minimised window
// (no pixels) changes nothing and returns false.
bool followWindow();

// Reads the window's and the framebuffer's sizes, and nothing else: a screen's set-up calls it
// before it lays itself out. Without a window the sizes stay as they are.
void measureWindow();

// True while the window has no pixels to draw (minimised).
bool windowMinimised();

// Fullscreen on the primary monitor at the mode closest to the settings' fullscreen size, or a
// window of the settings' windowed size, as settings.fullscreen says.
void applyDisplayMode();
// The sizes Left and Right step through on the settings screen's Size line: the primary
// monitor's modes in fullscreen, a few common window sizes otherwise (and the current size when
// it is none of them), smallest first.
std::vector<std::pair<int, int>> sizeChoices(bool fullscreen);
// Swap interval 1 with vertical sync on, 0 with it off.
void applyVerticalSync();

// Screenshot of this frame when F12 asked for one, then the swap.
void presentFrame();

// Where F12 puts its pictures: "$XDG_PICTURES_DIR/vortrack" (an absolute path), else
// "~/Pictures/vortrack"; empty without HOME.
std::string screenshotFolder();
// Writes the back buffer into the folder as "vortrack-YYYY-MM-DD_HH-MM-SS.png" (with "-2", "-3",
// ... when the name is taken) and prints its path in one line; "" after one line on failure.
std::string takeScreenshot();
