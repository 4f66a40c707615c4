// The settings file's reader on any bytes: an accepted file, written again, reads the same, and
// what the writer writes reads back equal.
#include "app/Settings.h"

#include <cstddef>
#include <cstdint>

#include "Check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Settings read = parseSettings(bytesOf(data, size), "settings.toml");
  const std::string written = formatSettings(read);
  const Settings again = parseSettings(written, "settings.toml");
  require(again == read, "the settings read, written and read again differ");
  require(formatSettings(again) == written, "the settings written twice differ");
  return 0;
}
