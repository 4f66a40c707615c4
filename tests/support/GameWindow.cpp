#include "support/GameWindow.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/Process.h"

namespace testsupport {

namespace {

// The first line of `text`.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The first window `search` (xdotool search's arguments) finds on `display` within `seconds`.
// The search is repeated rather than left to wait by itself: a window of another test that closes
// while xdotool walks the tree ends that walk with an X error and no answer.
std::string searchWindow(const std::string& display, const std::string& search, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * kTimeScale);
  for (;;) {
    const std::string id = firstLine(
        shellOutput("DISPLAY=" + display + " xdotool search " + search + " 2>/dev/null | head -n 1"));
    if (!id.empty() || std::chrono::steady_clock::now() >= end) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace

GameWindow GameWindow::ofProcess(const std::string& display, pid_t pid, double seconds) {
  return GameWindow(
      display, searchWindow(display, "--all --pid " + std::to_string(pid) + " --name '^Vortrack$'", seconds));
}

GameWindow GameWindow::titled(const std::string& display, const std::string& title, double seconds) {
  return GameWindow(display, searchWindow(display, "--name '^" + title + "$'", seconds));
}

bool GameWindow::waitUntilStill(double seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * kTimeScale);
  const auto look = [&] { return run("import -window " + id_ + " -format '%#' info:"); };
  std::string before = look();
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string now = look();
    if (!now.empty() && now == before) return true;
    before = now;
  }
  return false;
}

std::string GameWindow::run(const std::string& command) const {
  return shellOutput("DISPLAY=" + display_ + " " + command + " 2>/dev/null");
}

void GameWindow::send(const std::string& action, const std::string& key) const {
  run("xdotool " + action + " --window " + id_ + " " + key);
}

void GameWindow::hold(const std::string& key, double seconds) const {
  press(key);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  release(key);
}

std::string GameWindow::size() const {
  const std::string out = run("xdotool getwindowgeometry " + id_);
  const size_t at = out.find("Geometry: ");
  return at == std::string::npos ? "" : out.substr(at + 10, out.find('\n', at) - at - 10);
}

void GameWindow::shoot(const std::string& path) const { run("import -window " + id_ + " " + path); }

double GameWindow::brightness() const {
  return std::atof(run("import -window " + id_ + " -colorspace Gray -format '%[fx:mean]' info:").c_str());
}

}  // namespace testsupport
