#pragma once
// MP3 encoding of a synthesised track with LAME: 44.1 kHz stereo, constant bit rate, with the
// encoder-delay tag so that decoders trim the padding and a loop plays back without a gap.
#include <string>

#include "Synth.h"

namespace content {

// Creates the parent directories; prints the path and returns false on failure.
bool writeMp3(const Track& track, const std::string& path, int kbps);

}  // namespace content
