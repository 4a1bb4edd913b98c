#!/usr/bin/env bash
# What recording costs a player: the same window measured with and without --record, one after the
# other on one Xvfb (start to first frame, CPU of the star field, CPU blocked in ReadKey, key event
# to shown frame), and the size of the recording of a whole 9 x 9 game against the computer played
# in the window (and replayed headless, every frame hash checked).
#
#   bench/record_figures.sh [BUILD]   BUILD defaults to build (built by scripts/setup --test)
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=bench/preamble.sh
source bench/preamble.sh
build=${1:-build}
E2E=$build/korvanel-e2e
MEASURE=$build/bench-window_measure
bench_needs record_figures "$E2E" "$MEASURE" "$build/korvanel" "$build/korvanel-headless"
bench_out record-figures
bench_display "$out"

measure() {
  local name=$1
  shift
  echo "-- $name"
  timeout 600 "$MEASURE" --lane "$name" --game "$build/korvanel" --headless "$build/korvanel-headless" \
    --out "$out/$name" --setup tests/e2e/measure_setup.keys --skip 12000 --env SDL_AUDIODRIVER=no-such-driver "$@" |
    grep -v '^ok   .*: \(check\|setup\|name\)'
}

for round in 1 2; do
  measure "plain-$round"
  measure "recording-$round" --game-arg --record --game-arg "$out/measure-$round.rec"
done

# The 7 x 7 lane's setup with the largest board instead.
sed 's/^key 2              # 7 x 7$/key 3              # 9 x 9/' tests/e2e/computer_7x7.keys >"$out/computer_9x9.keys"
echo "-- a 9 x 9 game against the computer, recorded"
timeout 600 "$E2E" computer --lane record-9x9 --game "$build/korvanel" --headless "$build/korvanel-headless" \
  --out "$out/9x9" --setup "$out/computer_9x9.keys" --size 9 \
  --record "$out/9x9.rec" --env SDL_AUDIODRIVER=no-such-driver | grep -i 'record\|FAIL'
echo "9 x 9 recording: $(wc -c <"$out/9x9.rec") bytes (goal < 20 KB); entries:"
awk '!/^#/ {print $1}' "$out/9x9.rec" | sort | uniq -c
