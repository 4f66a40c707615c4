#pragma once
// The one edge through which the game reads time and the keyboard. The default source reads
// GLFW (the clock and the game's window); tests and the bench install their own source to
// drive menus and races without a person. It sits in base/ so that every subsystem, the vehicle
// included, reads keys the same way.
struct GLFWwindow;

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Seconds since some fixed start, as glfwGetTime.
  virtual double now() = 0;
  // Level test of a GLFW key code, as glfwGetKey(window, key) == GLFW_PRESS.
  virtual bool isKeyDown(int key) = 0;
  // Processes pending window events, as glfwPollEvents.
  virtual void pollEvents() = 0;
};

// The source every read goes through; never null. Set by tests and the bench, read everywhere
// the game asks for time or keys.
extern InputSource* inputSource;

// The GLFW-backed source that `inputSource` points at unless something else was installed.
InputSource& glfwInputSource();

// The window whose keys the GLFW source reads; null (no key is ever down) until the window is
// open. Set by whoever opens or closes the game's window.
void setInputWindow(GLFWwindow* window);

inline double currentTime() { return inputSource->now(); }
inline bool isKeyDown(int key) { return inputSource->isKeyDown(key); }
inline void pollEvents() { inputSource->pollEvents(); }
