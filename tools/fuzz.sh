#!/usr/bin/env bash
# tools/fuzz.sh [SECONDS [BUILD_DIR]]: runs every fuzz target of the game's file readers at once
# for SECONDS (600 by default), builds them first (in BUILD_DIR, build-fuzz/ by default; clang
# installed if missing), and prints the runs and the coverage each reached. Each target grows a
# working corpus of its own in BUILD_DIR/fuzz/work-<reader>/, kept between runs so a longer search
# goes on where the last stopped, seeded from fuzz/corpus/<reader>/. An input that crashes a reader or breaks one of its
# properties is written into fuzz/corpus/<reader>/ as crash-<hash> (timeout-, oom- likewise),
# where the suite replays it from then on; the target then starts again for the time left.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=${2:-build-fuzz}
source tools/setup.sh
vortrack_build_fuzz "$build" >/dev/null

readers=(settings controls top-ten best-score ghost manifest image model)
out=$build/fuzz
run_one() {
  local reader=$1 target="$out/fuzz_${1//-/_}" work="$out/work-$1" log="$out/long-$1.log"
  local dict=() end=$((SECONDS + seconds))
  mkdir -p "$work"
  # The tree's corpus seeds the working one, but for inputs found failing and not yet mended,
  # which would stop every restart at once.
  find "fuzz/corpus/$reader" -maxdepth 1 -type f ! -name 'crash-*' ! -name 'timeout-*' ! -name 'oom-*' \
    ! -name 'leak-*' ! -name 'slow-unit-*' -exec cp -t "$work" {} +
  [ -f "fuzz/$reader.dict" ] && dict=(-dict="fuzz/$reader.dict")
  : >"$log"
  while [ $((end - SECONDS)) -gt 0 ]; do
    # An image may declare 64 million pixels in a few bytes, which takes seconds to decode.
    LSAN_OPTIONS=suppressions=fuzz/lsan.supp \
      "$target" -max_total_time=$((end - SECONDS)) -timeout=30 -report_slow_units=60 -rss_limit_mb=2560 \
        -close_fd_mask=1 \
        -print_final_stats=1 "${dict[@]}" -artifact_prefix="fuzz/corpus/$reader/" "$work" \
      >>"$log" 2>&1 || true
  done
}
for reader in "${readers[@]}"; do run_one "$reader" & done
wait

set +o pipefail
printf '%-11s %12s %10s %9s %8s %s\n' reader runs edges of coverage "new crashes"
for reader in "${readers[@]}"; do
  log="$out/long-$reader.log"
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{s += $2} END {print s + 0}')
  total=$(grep -o 'Loaded 1 modules *([0-9]*' "$log" | head -1 | grep -o '[0-9]*$')
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  crashes=$(grep -o "Test unit written to fuzz/corpus/$reader/[^ ]*" "$log" | sed 's|.*/||' | tr '\n' ' ')
  printf '%-11s %12s %10s %9s %7s%% %s\n' "$reader" "$runs" "${edges:-0}" "${total:-0}" \
    "$(awk -v e="${edges:-0}" -v t="${total:-1}" 'BEGIN {printf "%.1f", 100 * e / t}')" "${crashes:--}"
done
