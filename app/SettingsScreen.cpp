/*
 * Lets the player change the rows of settingOptions() that carry a label, one line each, with a
 * cursor moved by the keyboard. runSettingsScreen() owns the loop: it polls, turns key edges into
 * move() and change() on a SettingsScreen, then draws what lines() returns. Changes go straight
 * into the global `settings`, which lines() reads again on the next frame, so no second copy needs
 * to be kept in step. Writing the file waits until the loop ends.
 */
#include "app/SettingsScreen.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>

#include "app/ControlsScreen.h"
#include "app/Display.h"
#include "app/Settings.h"
#include "base/Input.h"
#include "render/FrameControl.h"
#include "render/RaceRenderer.h"
#include "render/TextRenderer.h"

namespace {

using Game::TextLine;

const glm::vec3 kWhite(1.0f);
const glm::vec3 kGold(1.0f, 0.8f, 0.2f);
const glm::vec3 kGrey(0.75f);
const glm::vec3 kTitleGrey(0.34f);
const glm::vec3 kWarning(1.0f, 0.45f, 0.35f);

// Starts true so that an S already held at the first look does not count as a press; it must be
// seen up once first.
bool sWasDown = true;

// A null font shader is taken to mean that the text renderer is not set up yet, so calling this
// repeatedly is cheap.
void ensureTextRenderer() {
  if (fontShader() == nullptr) initTextRenderer(framebufferWidth(), framebufferHeight());
}

}  // namespace

const std::vector<const SettingOption*>& settingsScreenOptions() {
  // Built once and holding pointers into the vector of settingOptions(), so that vector must stay
  // in place and unchanged for the rest of the run.
  static const std::vector<const SettingOption*> shown = [] {
    std::vector<const SettingOption*> options;
    for (const SettingOption& o : settingOptions())
      if (o.label != nullptr) options.push_back(&o);
    return options;
  }();
  return shown;
}

void SettingsScreen::move(int direction) {
  // The clamp needs at least one shown option; with an empty list its upper bound would be -1,
  // below the lower one.
  selected = std::clamp(selected + direction, 0, static_cast<int>(settingsScreenOptions().size()) - 1);
}

void SettingsScreen::change(int direction) {
  // This row only raises a flag, because opening another screen is left to the loop, which must
  // also reset its key edges afterwards.
  if (selectedKey() == "controls.keys") {
    controlsWanted = true;
    return;
  }
  const SettingOption& o = *settingsScreenOptions()[static_cast<size_t>(selected)];
  // A row with its own step does the whole change itself; get, set and effect are not used for it
  // here.
  if (o.step) {
    o.step(direction);
    return;
  }
  const int now = o.get(settings);
  // A flag flips whichever way is pressed, while numbers and choices stop at their ends. With a
  // step of 10 and a highest of 100, 95 goes to 100, and a further press changes nothing, so the
  // effect is not run again.
  const int next = o.kind == SettingOption::Kind::Flag
                       ? 1 - now
                       : std::clamp(now + direction * o.screenStep, o.lowest, o.highest);
  if (next == now) return;
  o.set(settings, next);
  if (o.effect != nullptr) o.effect();
}

// A key that no shown line has leaves the cursor where it was.
void SettingsScreen::select(const std::string& key) {
  const auto& options = settingsScreenOptions();
  for (size_t i = 0; i < options.size(); ++i)
    if (key == options[i]->key) selected = static_cast<int>(i);
}

std::string SettingsScreen::selectedKey() const {
  return settingsScreenOptions()[static_cast<size_t>(selected)]->key;
}

// An unknown key gives an empty text. `shown` is asked first, so a row that has it needs no `get`
// here.
std::string SettingsScreen::value(const std::string& key) {
  const SettingOption* o = findSettingOption(key);
  if (o == nullptr) return std::string();
  return o->shown ? o->shown() : o->screenText(o->get(settings));
}

std::vector<TextLine> SettingsScreen::lines() const {
  const float h = static_cast<float>(framebufferHeight());
  const float s = Game::overlayScale(framebufferWidth(), framebufferHeight());
  std::vector<TextLine> out;
  out.push_back({"Settings", 100.0f * s, h - 150.0f * s, 1.2f * s, kWhite});
  const auto& options = settingsScreenOptions();
  const int count = static_cast<int>(options.size());
  for (int i = 0; i < count; ++i) {
    const glm::vec3 colour = i == selected ? kGold : kWhite;
    // The lines share the room between the title and the hints, 75 pixels apart at most.
    const float y =
        h - (280.0f + std::min(75.0f, 600.0f / static_cast<float>(count - 1)) * static_cast<float>(i)) * s;
    // The chosen line is marked by more than its colour.
    if (i == selected) out.push_back({">", 55.0f * s, y, 0.8f * s, kGold});
    out.push_back({options[static_cast<size_t>(i)]->label, 100.0f * s, y, 0.8f * s, colour});
    out.push_back(
        {"<  " + value(options[static_cast<size_t>(i)]->key) + "  >", 650.0f * s, y, 0.8f * s, colour});
  }
  if (!settingsSaveProblem().empty())
    out.push_back({settingsSaveProblem(), 100.0f * s, 180.0f * s, 0.5f * s, kWarning});
  out.push_back({"Up/Down: choose    Left/Right: change    Enter or Escape: back", 100.0f * s, 110.0f * s,
                 0.6f * s, kGrey});
  out.push_back({"F11 or Alt+Enter: fullscreen    F12: screenshot    " +
                     keyName(settings.controls.key(Action::Pause)) + ": pause a race",
                 100.0f * s, 55.0f * s, 0.6f * s, kGrey});
  return out;
}

// Compares with the previous call, so it has to be called every frame on the title; a skipped
// frame could miss a short press.
bool settingsKeyPressed() {
  const bool down = isKeyDown(GLFW_KEY_S);
  const bool pressed = down && !sWasDown;
  sWasDown = down;
  return pressed;
}

void runSettingsScreen() {
  setShownScreen(GameScreen::Settings);
  ensureTextRenderer();
  SettingsScreen screen;
  KeyEdge up{GLFW_KEY_UP}, down{GLFW_KEY_DOWN}, left{GLFW_KEY_LEFT}, right{GLFW_KEY_RIGHT};
  KeyEdge enter{GLFW_KEY_ENTER}, escape{GLFW_KEY_ESCAPE};
  for (;;) {
    pollEvents();
    followWindow();
    if (closeRequested()) break;
    const bool enterPressed = enter.pressed();
    // The single | makes both edges get polled on every pass; || would skip Escape whenever Enter
    // was pressed.
    const bool leave = enterPressed | escape.pressed();
    const bool alt = isKeyDown(GLFW_KEY_LEFT_ALT) || isKeyDown(GLFW_KEY_RIGHT_ALT);
    // The Controls line: Enter opens the controls screen instead of leaving; so do Left and Right.
    if (enterPressed && !alt && screen.selectedKey() == "controls.keys") screen.controlsWanted = true;
    // Alt+Enter switches fullscreen; it does not leave the screen.
    else if (leave && !alt)
      break;
    if (up.pressed()) screen.move(-1);
    if (down.pressed()) screen.move(1);
    if (left.pressed()) screen.change(-1);
    if (right.pressed()) screen.change(1);
    if (screen.controlsWanted) {
      // Cleared before the call, or the next pass would open the controls screen again.
      screen.controlsWanted = false;
      runControlsScreen();
      // The Escape that left the controls screen is no reason to leave this one.
      for (KeyEdge* edge : {&up, &down, &left, &right, &enter, &escape}) edge->wasDown = true;
      continue;
    }
    // Nothing is drawn while minimised; waiting for events keeps the loop from spinning.
    if (windowMinimised()) {
      waitEvents(0.1);
      continue;
    }
    useFlatDrawState();
    setClearColour(0.0f, 0.0f, 0.0f, 0.0f);
    clearFrame();
    for (const TextLine& line : screen.lines())
      renderText(line.text, line.x, line.y, line.scale, line.colour);
    presentFrame();
  }
  // Both ways out of the loop, leaving and a close request, come through here, so changes are kept
  // either way.
  keepSettings();
  setShownScreen(GameScreen::Title);
  // An S still held on return to the title must be released before it can open this screen again.
  sWasDown = true;
}

void drawSettingsHint() {
  ensureTextRenderer();
  const float s = Game::overlayScale(framebufferWidth(), framebufferHeight());
  const std::string hint = "S: Settings";
  const float scale = 0.6f * s;
  // The text's width is subtracted so that it ends 30 scaled pixels from the right edge at any
  // picture size.
  renderText(hint, static_cast<float>(framebufferWidth()) - textWidth(hint, scale) - 30.0f * s, 30.0f * s,
             scale, kTitleGrey);
}
