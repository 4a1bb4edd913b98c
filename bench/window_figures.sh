#!/usr/bin/env bash
# The real window's figures under Xvfb: build/korvanel measured from outside (korvanel-e2e
# measure: start to first frame, CPU in the star field and blocked in ReadKey, key event to shown
# frame through the X server, peak memory, and Delay's overshoot from the fanfare in the disk
# audio driver's file), once with each kind of audio device; then the SDL backend's own
# benchmarks on the same display (Delay over many calls, key to frame inside the program, Sound
# to the first sample, blocked CPU).
#
#   bench/window_figures.sh [BUILD]     (BUILD defaults to build; needs Xvfb, openbox and the
#                                        packages of scripts/setup --test)
set -uo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
E2E=$build/korvanel-e2e
for file in "$E2E" "$build/korvanel" "$build/korvanel-headless"; do
  if [ ! -x "$file" ]; then
    echo "window_figures: $file is not built (scripts/setup --test)" >&2
    exit 1
  fi
done
out=$(cd "$build" && pwd)/window-figures
rm -rf "$out"
mkdir -p "$out"
# shellcheck source=tests/e2e/display.sh
source tests/e2e/display.sh
trap stop_started EXIT
trap 'exit 130' INT TERM HUP
start_display "$out" || exit 1

measure() {
  local name=$1
  shift
  echo "== korvanel in its window, $name"
  timeout 300 "$E2E" measure --lane "$name" --game "$build/korvanel" --headless "$build/korvanel-headless" \
    --setup tests/e2e/measure_setup.keys --out "$out/$name" "$@"
}

measure "disk audio" --env SDL_AUDIODRIVER=disk --env "SDL_DISKAUDIOFILE=$out/samples.raw" \
  --samples "$out/samples.raw"
measure "no audio device" --env SDL_AUDIODRIVER=no-such-driver
measure "dummy audio" --env SDL_AUDIODRIVER=dummy

for bench in sdl_delay sdl_key_to_frame sdl_blocked_cpu; do
  if [ -x "$build/bench-$bench" ]; then
    echo "== bench-$bench"
    timeout 300 "$build/bench-$bench"
  fi
done
if [ -x "$build/bench-sdl_sound_latency" ]; then
  echo "== bench-sdl_sound_latency (disk audio)"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/latency.raw" timeout 300 "$build/bench-sdl_sound_latency"
fi
echo "== display: $(xdpyinfo 2>/dev/null | grep -m1 dimensions || echo 1600x1200 Xvfb), $(nproc) cores"
