#!/usr/bin/env bash
# Turns the bench's per-frame CSV into a PNG: frame time and game-side time (left axis, ms) and
# resident memory (right axis, MB) over the run's frames, with the races' starts marked. A log
# made with --control also shows the control work's time.
#   plot-bench.sh frames.csv [frames.png] [title]
set -euo pipefail
csv="${1:?usage: plot-bench.sh frames.csv [out.png] [title]}"
png="${2:-${csv%.csv}.png}"
title="${3:-vortrack_bench: $(basename "$csv")}"
command -v gnuplot >/dev/null || { echo "plot-bench.sh: gnuplot is not installed" >&2; exit 1; }
[ "$(wc -l < "$csv")" -ge 2 ] || { echo "plot-bench.sh: $csv holds no frames" >&2; exit 1; }

# The control work's column, drawn only when the run timed it.
control=""
if head -1 "$csv" | grep -q ',control_ms' && awk -F, 'NR > 1 && $13 > 0 { found = 1; exit } END { exit !found }' "$csv"; then
  control="'' using 0:13 with lines lw 1 lc rgb '#ff7f0e' title 'control work (CPU)', "
fi

terminal="pngcairo size 1400,700 font 'Liberation Sans,10'"
gnuplot -e "set terminal" 2>/dev/null | grep -q pngcairo || terminal="png size 1400,700"

gnuplot <<GNUPLOT
set terminal $terminal
set output '$png'
set datafile separator ','
set key autotitle columnhead top left
set title "$title" noenhanced
set xlabel 'frame (all races in order)'
set ylabel 'time per frame (ms, log scale)'
set logscale y
set y2label 'resident memory (MB)'
set ytics nomirror
set y2tics
set yrange [0.01:*]
set grid ytics mytics
# Column 1 is the race; a new race starts where it changes.
race = 0
start(r) = (r != race ? (race = r, 1) : 0)
plot '$csv' using 0:4 with lines lw 1 lc rgb '#1f77b4' title 'frame time', \
     $control'' using 0:5 with lines lw 1 lc rgb '#2ca02c' title 'game side (CPU)', \
     '' using 0:6 axes x1y2 with lines lw 2 lc rgb '#d62728' title 'resident memory', \
     '' using 0:(start(\$1) ? 1e5 : 1/0) axes x1y1 with impulses lc rgb '#888888' notitle, \
     4 with lines dt 2 lc rgb '#555555' title 'game side: 4 ms limit'
GNUPLOT
echo "$png"
