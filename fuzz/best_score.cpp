// The best-score reader on any bytes: an accepted file, written again, reads the same.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Check.h"
#include "app/BestScore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t value = -1;
  if (parseBestScore(bytesOf(data, size), value)) {
    require(value >= 0, "a negative best score was accepted");
    int64_t again = -1;
    require(parseBestScore(formatBestScore(value), again) && again == value,
            "an accepted best score written again reads otherwise");
  }
  // What the writer writes for any score a race can beat the best with.
  if (size >= sizeof(int64_t)) {
    int64_t score = 0;
    std::memcpy(&score, data, sizeof score);
    if (score > 0) {
      int64_t read = -1;
      require(parseBestScore(formatBestScore(score), read) && read == score,
              "a written best score reads otherwise");
    }
  }
  return 0;
}
