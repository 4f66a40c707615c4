// The key bindings' reader ([controls] and [controls.pad] of the settings file) on any bytes: the
// bindings read, written and read again are the same.
#include "base/Controls.h"

#include <cstddef>
#include <cstdint>

#include "Check.h"
#include "app/ControlsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Controls read = parseControls(bytesOf(data, size), "settings.toml");
  const std::string written = formatControls(read);
  const Controls again = parseControls(written, "settings.toml");
  require(again == read, "the bindings read, written and read again differ");
  require(formatControls(again) == written, "the bindings written twice differ");
  return 0;
}
