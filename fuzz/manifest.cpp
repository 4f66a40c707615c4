// The data manifest's reader on any bytes: every line it keeps names a file, and each, written
// as the build writes it, reads back the same.
#include <cstddef>
#include <cstdint>

#include "Check.h"
#include "app/DataFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const DataFile& file : parseDataManifest(bytesOf(data, size))) {
    require(!file.path.empty(), "a manifest line without a path was kept");
    require(file.size >= -1, "a manifest line with a negative size was kept");
    const char last = file.path.back();
    require(last != ' ' && last != '\t' && last != '\r', "a manifest path keeps trailing blanks");
    if (file.size < 0) continue;
    const std::vector<DataFile> again =
        parseDataManifest(file.path + "\t" + std::to_string(file.size) + "\n");
    require(again.size() == 1 && again[0].path == file.path && again[0].size == file.size,
            "a manifest line written again reads otherwise");
  }
  return 0;
}
