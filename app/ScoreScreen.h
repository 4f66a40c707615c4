#pragma once
// The screen after a race: the final score, the best score beneath it (the endless best, or the
// day's best run on the daily track) with "New best!" when this race set it, and the table of the
// ten best races of this way to race with this race's row marked. It stays until Escape is
// pressed anew or the window is asked to close.
#include <cstdint>
#include <functional>
#include <vector>

#include "app/RaceMode.h"
#include "app/TextLine.h"
#include "app/TopTen.h"

namespace Game {

// How a race ended.
enum class RaceEnd { FellOff, OutOfHealth, Escape, Closed };
// The score screen's line for it.
const char* raceEndText(RaceEnd end);

// What a race that ended leaves for its score screen.
struct RaceResults {
  RaceMode mode = RaceMode::Endless;
  int64_t score = 0;
  // The day's best run before this race (daily races; 0 when there was none).
  int64_t dayBest = 0;
  // This race raised the best score kept across runs (the endless best or the day's ghost).
  bool newBest = false;
  // It beat the best, but that could not be saved.
  bool bestNotKept = false;
  // The table with this race in it.
  TopTenRecord topTen;
  RaceEnd ended = RaceEnd::Escape;
  // Metres driven over the ground, the highest speed reached, and the times the ship was put
  // back on the road.
  int64_t distance = 0;
  int topSpeedKmh = 0;
  int rescues = 0;
};

class ScoreScreen {
 public:
  explicit ScoreScreen(RaceResults results) : results_(std::move(results)) {}

  // The score lines for a picture of this size, in reading order: how the race ended, the score,
  // the best score with "New best!" beside it when this race set it (and beneath, when that could
  // not be saved, a line that says so), the distance, top speed and rescues, and the prompt.
  std::vector<TextLine> lines(int width, int height) const;
  // The table of the ten best races, in the right half under its title and column headings, this
  // race's row marked.
  std::vector<TextLine> topTenLines(int width, int height) const;

  // Shows the screen (with the game-over music) until Escape goes down after having been up, or
  // the window is asked to close. `backdrop`, when given, draws the picture behind the text each
  // frame (the race's last frame), which the screen dims.
  void show(const std::function<void()>& backdrop = nullptr);
  // The lines the screen draws now (the score lines, then the table), laid out for the picture's
  // size when the screen started or last followed a resize; empty before show.
  const std::vector<TextLine>& shownLines() const { return shown_; }

 private:
  RaceResults results_;
  std::vector<TextLine> shown_;
};

}  // namespace Game
