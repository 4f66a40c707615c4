#pragma once
// Checks of a screen's text layout with the text renderer's own metrics.
#include <string>
#include <vector>

#include "app/TextLine.h"

namespace testsupport {

// Every pair of lines whose coloured boxes overlap, and every line that leaves a picture of
// this size, one per line of the text; empty when there is none.
std::string layoutFaults(const std::vector<Game::TextLine>& lines, int width, int height);

}  // namespace testsupport
