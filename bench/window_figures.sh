#!/usr/bin/env bash
# The real window's figures under Xvfb: build/korvanel measured from outside
# (bench-window_measure: start to first frame, CPU in the star field and blocked in ReadKey, key
# event to shown frame through the X server, peak memory, and Delay's overshoot from the fanfare
# in the disk audio driver's file), once with each kind of audio device (and a PulseAudio null sink when
# pulseaudio is installed); then the SDL backend's own benchmarks on the same display (Delay over
# many calls, key to frame inside the program, Sound to the first sample, blocked CPU).
#
#   bench/window_figures.sh [BUILD]     (BUILD defaults to build; needs Xvfb, openbox and the
#                                        packages of scripts/setup --test)
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=bench/preamble.sh
source bench/preamble.sh
build=${1:-build}
E2E=$build/korvanel-e2e
MEASURE=$build/bench-window_measure
bench_needs window_figures "$E2E" "$MEASURE" "$build/korvanel" "$build/korvanel-headless"
bench_out window-figures
bench_display "$out"

measure() {
  local name=$1
  shift
  echo "== korvanel in its window, $name"
  timeout 300 "$MEASURE" --lane "$name" --game "$build/korvanel" --headless "$build/korvanel-headless" \
    --setup tests/e2e/measure_setup.keys --out "$out/$name" "$@"
}

measure "disk audio" --env SDL_AUDIODRIVER=disk --env "SDL_DISKAUDIOFILE=$out/samples.raw" \
  --samples "$out/samples.raw"
measure "no audio device" --env SDL_AUDIODRIVER=no-such-driver
measure "dummy audio" --env SDL_AUDIODRIVER=dummy

# A sound server of our own with a null sink: a device that takes samples at the pace of the
# system clock, as a sound card does (the disk and dummy drivers fall behind by their sleeps, so
# Sound to first sample grows with the run there and means nothing).
if command -v pulseaudio >/dev/null; then
  mkdir -p "$out/pulse"
  XDG_RUNTIME_DIR=$out/pulse HOME=$out/pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --load="module-null-sink sink_name=null" --load=module-suspend-on-idle \
    --load="module-native-protocol-unix socket=$out/pulse/native auth-anonymous=1" >"$out/pulse/log" 2>&1 &
  started_pids+=($!)
  export PULSE_SERVER=unix:$out/pulse/native
  for _ in $(seq 50); do
    [ -S "$out/pulse/native" ] && break
    sleep 0.1
  done
  measure "PulseAudio null sink" --env SDL_AUDIODRIVER=pulseaudio
fi

# Without a sound card ALSA says so on every start; that is no figure.
quiet() { "$@" 2> >(grep -v '^ALSA lib' >&2); }
for bench in sdl_delay sdl_key_to_frame sdl_blocked_cpu; do
  if [ -x "$build/bench-$bench" ]; then
    echo "== bench-$bench"
    quiet timeout 300 "$build/bench-$bench"
  fi
done
if [ -x "$build/bench-sdl_sound_latency" ]; then
  if [ -S "${PULSE_SERVER#unix:}" ]; then
    echo "== bench-sdl_sound_latency (PulseAudio null sink)"
    SDL_AUDIODRIVER=pulseaudio quiet timeout 300 "$build/bench-sdl_sound_latency"
    echo "== bench-sdl_blocked_cpu (PulseAudio null sink)"
    SDL_AUDIODRIVER=pulseaudio quiet timeout 300 "$build/bench-sdl_blocked_cpu"
  fi
  echo "== bench-sdl_sound_latency (disk audio)"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/latency.raw" quiet timeout 300 "$build/bench-sdl_sound_latency"
fi
echo "== on Xvfb 1600x1200x24 with openbox, $(nproc) cores"
