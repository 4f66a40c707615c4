#pragma once
// The program's entry and its outermost frame loop: command line, the one window with its
// OpenGL 3.3 core context, the main loop (every frame is a title-menu frame) and shutdown.
// The window itself and its sizes live with the display (app/Display.h), the frame clock and
// the close request behind the input seam (base/Input.h).
#include "app/Display.h"

struct StartupOptions {
  int width = 1920;              // window width in pixels, also the viewport width
  int height = 1080;             // window height in pixels
  bool fullscreen = true;        // open on the primary monitor with a 60 Hz refresh-rate hint
  bool fromCommandLine = false;  // the three arguments were given; they hold for this run only
};

// Written by runApplication before the window exists (the settings file's display unless the
// command line gave one) and handed to openWindow; a program that opens the window itself (the
// bench, a test) fills its own.
extern StartupOptions startupOptions;

// Reads the command line: nothing or exactly three arguments (width, height, fullscreen 0/1).
// A single argument ends the process: --help (or -h) and --version print to standard output
// with status 0, anything else prints the usage to standard error with status 1. Two, or four
// and more, are ignored: 1920 x 1080 fullscreen. A bad argument ends the process in fatalError.
StartupOptions parseCommandLine(int argc, char** argv);

// Initialises GLFW, opens the window "Vortrack" with a 3.3 core context (resizable when
// windowed) and loads GLEW; then hands the heap reserve written meanwhile to the heap
// (base/Heap.h).
void openWindow(const StartupOptions& options);

// Stops the image decoding and model parsing ahead, then releases the menu, the caches, the sound
// system and GLFW, in that order.
void shutdown();

// One frame of the main loop (a title-menu frame, which may run a whole race): time, poll,
// clear, the menu's input and drawing, swap, the quit tests, then the title animation. False
// once Q or a close request ends the program; the caller then calls shutdown.
bool runMainLoopFrame();

// The whole program: command line, data folder (app/DataFolder.h), settings (app/Settings.h),
// window with the settings' vertical sync, main loop; returns the process exit status.
int runApplication(int argc, char** argv);
