#include "app/ScoreScreen.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <string>

#include "app/BestScore.h"
#include "app/Display.h"
#include "base/Controls.h"
#include "base/Input.h"
#include "base/Sound.h"
#include "render/FrameControl.h"
#include "render/TextRenderer.h"

namespace Game {

namespace {

const glm::vec3 kWhite(1.0f);
const glm::vec3 kGold(1.0f, 0.8f, 0.2f);
const glm::vec3 kRed(1.0f, 0.3f, 0.25f);
const glm::vec3 kGrey(0.7f, 0.75f, 0.8f);
const glm::vec3 kBlack(0.0f);

}  // namespace

const char* raceEndText(RaceEnd end) {
  switch (end) {
    case RaceEnd::FellOff:
      return "You fell off the track";
    case RaceEnd::OutOfHealth:
      return "Out of health";
    case RaceEnd::Escape:
      return "Race ended with Escape";
    case RaceEnd::Closed:
      return "The game was closed";
  }
  return "";
}

std::vector<TextLine> ScoreScreen::lines(int width, int height) const {
  const RaceResults& r = results_;
  const LineLayout layout(width, height);
  // Read from the top: why the race ended, the score, the best, what the race did, and the
  // prompt to go on last. The score and the prompt stand where they always stood.
  std::vector<TextLine> lines = {
      layout.fromTop(raceEndText(r.ended), 25.0f, 110.0f, 0.8f, kGold),
      layout.fromTop("Your Score: " + decimal(r.score), 25.0f, 200.0f, 1.0f, kWhite)};
  // The daily track's best is the day's best run, the one its ghost replays.
  const int64_t shownBest = r.mode == RaceMode::Endless ? bestScore() : (r.newBest ? r.score : r.dayBest);
  const TextLine best =
      layout.fromTop((r.mode == RaceMode::Endless ? "Best: " : "Best today: ") + decimal(shownBest), 25.0f,
                     262.0f, 0.7f, kWhite);
  lines.push_back(best);
  const float besideBest = best.x + textWidth(best.text, best.scale) + 30.0f * layout.scale();
  if (r.newBest) lines.push_back({"New best!", besideBest, best.y, best.scale, kGold});
  // On a line of its own beneath, so it never covers "New best!".
  if (r.bestNotKept) lines.push_back(layout.fromTop("Could not be saved!", 25.0f, 298.0f, 0.55f, kRed));
  lines.push_back(layout.fromTop(
      "Distance: " + decimal(r.distance) + " m    Top speed: " + decimal(r.topSpeedKmh) + " km/h", 25.0f,
      328.0f, 0.5f, kWhite));
  lines.push_back(layout.fromTop("Rescues: " + decimal(r.rescues), 25.0f, 356.0f, 0.5f, kWhite));
  lines.push_back(layout.fromTop("Press ESC to continue...", 25.0f, 400.0f, 1.0f, kWhite));
  return lines;
}

std::vector<TextLine> ScoreScreen::topTenLines(int width, int height) const {
  const TopTenRecord& topTen = results_.topTen;
  const float h = static_cast<float>(height);
  const float w = static_cast<float>(width);
  // Laid out for 1080 pixels and scaled as the other score-screen lines are: in the right half,
  // from the height of the score line down, a little smaller than the lines beside it.
  const float unit = overlayScale(width, height);
  const float scale = 0.75f * unit;
  const float rowStep = 52.0f * unit;
  const float left = std::max(w - 840.0f * unit, 640.0f * unit);
  const float columns[4] = {left, left + 85.0f * unit, left + 245.0f * unit, left + 450.0f * unit};
  float y = h - 200.0f * unit;

  std::vector<TextLine> lines;
  lines.push_back({std::string(raceModeName(results_.mode)) + " - top ten", left, y, scale, kWhite});
  y -= rowStep;
  const char* headings[4] = {"Rank", "Score", "Distance", "Ended"};
  for (int c = 0; c < 4; ++c) lines.push_back({headings[c], columns[c], y, 0.8f * scale, kGrey});
  for (size_t i = 0; i < topTen.rows.size(); ++i) {
    y -= rowStep;
    const TopTenRow& row = topTen.rows[i];
    const bool thisRace = static_cast<int>(i) == topTen.rank;
    const glm::vec3 colour = thisRace ? kGold : kWhite;
    if (thisRace) lines.push_back({">", left - 35.0f * unit, y, scale, kGold});
    lines.push_back({decimal(static_cast<int64_t>(i) + 1) + ".", columns[0], y, scale, colour});
    lines.push_back({decimal(row.score), columns[1], y, scale, colour});
    lines.push_back({decimal(row.distance) + " m", columns[2], y, scale, colour});
    lines.push_back({formatEndedAt(row.endedAt), columns[3], y, scale, colour});
  }
  return lines;
}

void ScoreScreen::show(const std::function<void()>& backdrop) {
  setShownScreen(GameScreen::ScoreScreen);
  SoundSystem::setPaused(SoundSystem::musicChannel(), true);
  SoundSystem::setPaused(SoundSystem::effectsChannel(), true);
  if (SoundSystem::soundEnabled) SoundSystem::playMusic(GameOverMusic, false);
  const auto allLines = [this] {
    std::vector<TextLine> all = lines(framebufferWidth(), framebufferHeight());
    for (const TextLine& line : topTenLines(framebufferWidth(), framebufferHeight())) all.push_back(line);
    return all;
  };
  std::vector<TextLine>& shown = shown_;
  shown = allLines();
  // The Escape that ended the race is normally still held: the screen waits for a new press,
  // or it would vanish after a single frame before the player could read the score.
  bool escapeReleased = false;
  bool showing = true;
  useFlatDrawState();
  while (showing) {
    pollEvents();
    // A new size lays out every line again, the table's too.
    if (followWindow()) shown = allLines();
    if (windowMinimised()) {
      waitEvents(0.1);
    } else {
      setClearColour(0.0f, 0.0f, 0.0f, 0.0f);
      clearFrame();
      if (backdrop) {
        // The race's last picture, dimmed so the text reads over it.
        backdrop();
        useFlatDrawState();
        renderRect(0.0f, 0.0f, static_cast<float>(framebufferWidth()),
                   static_cast<float>(framebufferHeight()), kBlack, 0.7f);
      }
      for (const TextLine& line : shown) renderText(line.text, line.x, line.y, line.scale, line.colour);
      presentFrame();
    }
    const bool escapeDown = actionDown(Action::EndRace);
    if ((escapeDown && escapeReleased) || closeRequested()) showing = false;
    if (!escapeDown) escapeReleased = true;
  }
}

}  // namespace Game
