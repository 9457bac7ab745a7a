#!/usr/bin/env bash
# The whole program in steady state: tarvel-k with two simulated channels (100 Hz probe) in
# a virtual X server for SECONDS (default 60), sampled every 10 s. Prints the CPU share of
# one core over the run (after a 5 s warm-up) and the resident memory at each sample. Further
# arguments go to tarvel-k (--poll-ms 2 for the device-paced live view).
# Usage: bench/steady_state.sh BUILD_DIR [SECONDS] [OPTION...]
set -euo pipefail
build_dir="$(realpath "$1")"
seconds="${2:-60}"
shift $(($# < 2 ? $# : 2))
cd "$build_dir"
export seconds
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  ./tarvel-k -a virtual -b virtual --no-sound "$@" 2>/dev/null &
  pid=$!
  ticks=$(getconf CLK_TCK)
  cpu() { awk "{print \$14 + \$15}" /proc/$pid/stat; }
  rss() { awk "/VmRSS/ {print \$2}" /proc/$pid/status; }
  sleep 5
  start_cpu=$(cpu); start=$(date +%s.%N)
  echo "t=0s rss=$(rss)kB"
  for ((t = 10; t <= seconds; t += 10)); do
    sleep 10
    echo "t=${t}s rss=$(rss)kB"
  done
  end_cpu=$(cpu); end=$(date +%s.%N)
  awk -v c=$((end_cpu - start_cpu)) -v hz=$ticks -v s="$start" -v e="$end" \
    "BEGIN { printf \"cpu=%.2f%% of one core over %.0f s\n\", 100 * c / hz / (e - s), e - s }"
  kill -TERM $pid
  wait $pid
' steady-state "$@"
