#pragma once
// A window on an X display, played as a player would with xdotool (keys sent to that window even
// when it is not shown) and looked at with ImageMagick.
#include <sys/types.h>

#include <string>

namespace testsupport {

class GameWindow {
 public:
  // The game's window "Vortrack" that process `pid` opened on `display` (":N"), waited for up to
  // `seconds` (longer in the sanitizer build); not found() when it never appeared.
  static GameWindow ofProcess(const std::string& display, pid_t pid, double seconds = 20.0);
  // The window titled exactly `title` on `display`, waited for up to `seconds` (a title just set
  // may take the server a moment).
  static GameWindow titled(const std::string& display, const std::string& title, double seconds = 10.0);

  bool found() const { return !id_.empty(); }
  const std::string& id() const { return id_; }
  unsigned long number() const { return std::stoul(id_); }

  // xdotool's `action` ("key", "keydown" or "keyup") of `key` (an xdotool key name) on the window.
  void send(const std::string& action, const std::string& key) const;
  void press(const std::string& key) const { send("keydown", key); }
  void release(const std::string& key) const { send("keyup", key); }
  // Holds `key` for `seconds`: long enough for a slow frame to see it.
  void hold(const std::string& key, double seconds) const;
  // "W x H" as xdotool reports the window's geometry, or "" when it cannot.
  std::string size() const;
  // Captures the window's picture into `path`.
  void shoot(const std::string& path) const;
  // Mean brightness (0 to 1) of the window's picture.
  double brightness() const;
  // Waits until two looks at the picture half a second apart agree (a screen that has built
  // itself), at most `seconds`; false when it never stood still.
  bool waitUntilStill(double seconds) const;
  // Runs `command` (a shell command line) with DISPLAY naming the window's display and returns
  // what it printed; its errors are dropped.
  std::string run(const std::string& command) const;

 private:
  GameWindow(std::string display, std::string id) : display_(std::move(display)), id_(std::move(id)) {}

  std::string display_;
  std::string id_;
};

}  // namespace testsupport
