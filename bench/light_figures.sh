#!/usr/bin/env bash
# What the real window costs the machine, this tree beside another (BASE, a commit given on the
# command line), each figure measured for both in the same run, one after the
# other on the same Xvfb: CPU of the welcome star field, of the victory animation and blocked in
# ReadKey; start to first frame; peak memory; the end of the process after the window is closed or
# SIGTERM is sent during the victory animation with SDL's disk audio driver; and, with PulseAudio on
# a null sink (started here), the game's and the server's CPU blocked in ReadKey.
#
#   bench/light_figures.sh BUILD BASE   BUILD: this tree's build (scripts/setup --test), BASE: the
#                                      commit to compare with (the tree before the window surface
#                                      and the quick exit was 802808d); BASE's tree is built under
#                                      BUILD/light-figures/base-BASE.
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=bench/preamble.sh
source bench/preamble.sh
if [ "$#" -ne 2 ]; then
  echo "usage: bench/light_figures.sh BUILD BASE" >&2
  exit 64
fi
build=$1
base=$2
E2E=$build/korvanel-e2e
MEASURE=$build/bench-window_measure
bench_needs light_figures "$E2E" "$MEASURE" "$build/korvanel" "$build/korvanel-headless"
bench_out light-figures keep
rm -rf "${out:?}/runs"
# The other tree, built once per commit.
src=$out/base-$base
bench_base_tree "$base" "$src" korvanel korvanel-headless
bench_display "$out/runs"

# measure NAME TREE ARGS...: bench-window_measure (this tree's for both games) on TREE's
# game; the figures go to standard output, one "ok" line each.
measure() {
  local name=$1 tree=$2
  shift 2
  echo "-- $name: $tree"
  local game=$build
  [ "$tree" = "$base" ] && game=$src/build
  timeout 600 "$MEASURE" --lane "$tree" --game "$game/korvanel" --headless "$game/korvanel-headless" \
    --out "$out/runs/$tree/${name// /-}" "$@" | grep -v '^ok   .*: \(check\|setup\|name\)'
}

both() {
  local name=$1
  shift
  for tree in "$base" this; do measure "$name" "$tree" "$@"; done
}

both "welcome and blocked in ReadKey, no audio device" --setup tests/e2e/measure_setup.keys --skip 12000 \
  --env SDL_AUDIODRIVER=no-such-driver
both "victory animation, no audio device" --setup bench/victory_setup.keys --after "in the victory animation" \
  --key-to-frame no --env SDL_AUDIODRIVER=no-such-driver
for end in close term; do
  for tree in "$base" this; do
    measure "victory animation, disk audio, $end" "$tree" --setup bench/victory_setup.keys --seconds 1 \
      --after "in the victory animation" --key-to-frame no --end "$end" --env SDL_AUDIODRIVER=disk \
      --env "SDL_DISKAUDIOFILE=$out/runs/$tree-$end.raw"
  done
done

# PulseAudio of our own on a null sink; its CPU with no client first. The benchmark installs it.
if ! command -v pulseaudio >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends pulseaudio \
    >/dev/null || echo "light_figures: pulseaudio could not be installed; its figures are left out" >&2
fi
if command -v pulseaudio >/dev/null; then
  mkdir -p "$out/runs/pulse"
  XDG_RUNTIME_DIR=$out/runs/pulse HOME=$out/runs/pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --load="module-null-sink sink_name=null" --load=module-suspend-on-idle \
    --load="module-native-protocol-unix socket=$out/runs/pulse/native auth-anonymous=1" >"$out/runs/pulse/log" 2>&1 &
  started_pids+=($!)
  server=$!
  for _ in $(seq 50); do
    [ -S "$out/runs/pulse/native" ] && break
    sleep 0.1
  done
  ticks() { awk '{print $14 + $15}' "/proc/$server/stat"; }
  before=$(ticks)
  sleep 10
  echo "-- PulseAudio with no client: $(awk -v t=$(($(ticks) - before)) -v hz="$(getconf CLK_TCK)" \
    'BEGIN {printf "%.2f %% of a core over 10 s", 100 * t / hz / 10}')"
  export PULSE_SERVER=unix:$out/runs/pulse/native
  both "welcome and blocked in ReadKey, PulseAudio null sink" --setup tests/e2e/measure_setup.keys --skip 12000 \
    --server "$server" --env SDL_AUDIODRIVER=pulseaudio
fi
echo "-- on Xvfb 1600x1200x24 with openbox, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
