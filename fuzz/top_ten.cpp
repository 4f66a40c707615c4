// The top-ten reader on any bytes, and the writer on any rows the game can make: a table the
// reader accepts, written again, reads the same, and every table the writer writes is read back.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

#include "Check.h"
#include "app/TopTen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<TopTenRow> rows;
  if (parseTopTen(bytesOf(data, size), rows)) {
    require(rows.size() <= kTopTenRows, "a table of more than ten rows was accepted");
    std::vector<TopTenRow> again;
    require(parseTopTen(formatTopTen(rows), again) && again == rows,
            "an accepted table written again reads otherwise");
  }

  // The same bytes as races ending one after another, as recordTopTen puts them in.
  FuzzedDataProvider races(data, size);
  std::vector<TopTenRow> table;
  while (races.remaining_bytes() > 0) {
    TopTenRow row;
    row.score = races.ConsumeIntegral<int64_t>();
    row.distance = races.ConsumeIntegral<int64_t>();
    row.endedAt = races.ConsumeIntegral<int64_t>();
    const TopTenRow kept = keptTopTenRow(row);
    const int rank = insertIntoTopTen(table, kept);
    require(rank < 0 || table[static_cast<size_t>(rank)] == kept, "the rank does not point at the race");
    std::vector<TopTenRow> read;
    require(parseTopTen(formatTopTen(table), read), "the writer wrote a table its reader rejects");
    require(read == table, "a written table reads back otherwise");
  }
  return 0;
}
