#pragma once
// The one edge through which the game reads time and the keyboard. The default source reads
// GLFW (the clock and the application window); tests and the bench install their own source to
// drive menus and races without a person.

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

inline double currentTime() { return inputSource->now(); }
inline bool isKeyDown(int key) { return inputSource->isKeyDown(key); }
inline void pollEvents() { inputSource->pollEvents(); }
