#!/usr/bin/env bash
# The Windows build's figures under Wine, next to the Linux window's in the same run and on the
# same X server (Xvfb with openbox): the exe's and the zip's size, then bench-window_measure on
# build/korvanel and on wine build-windows/korvanel.exe: start to first frame, CPU in the star
# field and blocked in ReadKey (the game's process; under Wine also wineserver's, which does
# Wine's side of every window and message call), key event to shown frame, peak memory. Both
# without a sound device, so that only the program's own work is counted; then the exe again
# with a PulseAudio server of our own behind Wine's winepulse, where the device at rest should
# cost nothing (at most 0.5 % of a core blocked in ReadKey). Then Wine's own audio
# path: the 5 x 5 game of tests/e2e/human_5x5.keys with SDL's WASAPI driver, Wine's mmdevapi and
# winealsa playing into an ALSA device that writes a file, measured against the tone log as the
# sound lanes are (a figure, not a test: the speaker's clock follows Wine's audio timer there,
# whose late wakes on a busy machine move the tones' edges). Wine is not Windows: these figures
# say how the exe runs under Wine on this machine, nothing more.
#
#   bench/windows_figures.sh [BUILD]   (BUILD: the native build, default build; needs
#                                       scripts/setup --test and scripts/windows run)
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=bench/preamble.sh
source bench/preamble.sh
build=${1:-build}
E2E=$build/korvanel-e2e
MEASURE=$build/bench-window_measure
exe=build-windows/korvanel.exe
bench_needs windows_figures "$E2E" "$MEASURE" "$build/korvanel-judge" "$build/korvanel" "$build/korvanel-headless" "$exe"
bench_out windows-figures
work=$(mktemp -d /tmp/korvanel-windows-figures.XXXXXX)
export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all
# winebus.sys polls for game controllers and keeps a core 1.5 % busy: not the game's doing.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winebus.sys=d"
mkdir -p "$HOME"
bench_display "$out"
cleanup() {
  [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k 2>/dev/null
  stop_started
  rm -rf "$work"
}
trap cleanup EXIT

echo "== sizes"
echo "korvanel.exe: $(stat -c %s "$exe") bytes"
for zip in build-windows/korvanel-*-windows-x64.zip; do
  [ -f "$zip" ] && echo "${zip##*/}: $(stat -c %s "$zip") bytes"
done

echo "== a new Wine prefix"
prefix_start=$(date +%s%N)
timeout 120 wineboot --init >"$out/wineboot.log" 2>&1 || { echo "wineboot failed (see $out/wineboot.log)"; exit 1; }
echo "$((($(date +%s%N) - prefix_start) / 1000000)) ms"
# A wineserver of our own, kept running, so that its CPU can be read beside the game's.
wineserver -k 2>/dev/null
wineserver --foreground --persistent >"$out/wineserver.log" 2>&1 &
started_pids+=($!)
wineserver_pid=$!
sleep 1
# One run first, so that the measured start is that of a prefix in use, as a player's is.
timeout 60 wine "$exe" --version >/dev/null 2>&1

measure() {
  local name=$1
  shift
  echo "== $name"
  timeout 300 "$MEASURE" --lane "$name" --headless "$build/korvanel-headless" \
    --setup tests/e2e/measure_setup.keys --out "$out/${name// /-}" --env SDL_AUDIODRIVER=dummy "$@"
}
measure "Linux window" --game "$build/korvanel"
measure "Windows exe under Wine" --wrap wine --game "$exe" --server "$wineserver_pid" --server-name wineserver

# With a sound server: SDL's WASAPI driver, Wine's mmdevapi and winepulse on a PulseAudio server of
# our own with a null sink (the device rests closed after a second of silence; blocked in ReadKey
# the exe should cost what it costs without a device). The server's own CPU over the whole run
# follows.
pa=$work/pulseaudio
mkdir -p "$pa"
chmod 700 "$pa"
env XDG_RUNTIME_DIR="$pa" HOME="$pa" XDG_CONFIG_HOME="$pa" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  --use-pid-file=no --load="module-null-sink sink_name=null" --load=module-suspend-on-idle \
  --load="module-native-protocol-unix socket=$pa/native auth-anonymous=1" >"$out/pulseaudio.log" 2>&1 &
started_pids+=($!)
pa_pid=$!
for _ in $(seq 50); do [ -e "$pa/native" ] && break; sleep 0.1; done
pa_cpu() { cat /proc/"$pa_pid"/task/*/schedstat | awk '{s += $1} END {printf "%d", s}'; }
if [ -e "$pa/native" ]; then
  pa_before=$(pa_cpu)
  pa_start=$(date +%s%N)
  echo "== Windows exe under Wine with a sound server"
  timeout 300 "$E2E" measure --lane "Windows exe under Wine with a sound server" --headless "$build/korvanel-headless" \
    --setup tests/e2e/measure_setup.keys --out "$out/wine-pulseaudio" --env "PULSE_SERVER=unix:$pa/native" \
    --wrap wine --game "$exe" --server "$wineserver_pid" --server-name wineserver
  awk -v t=$(($(pa_cpu) - pa_before)) -v d=$(($(date +%s%N) - pa_start)) \
    'BEGIN {printf "pulseaudio over the whole run: %.3f %% of a core\n", 100 * t / d}'
else
  echo "pulseaudio did not start (see $out/pulseaudio.log)"
fi
echo "== the sound through Wine's WASAPI, mmdevapi and winealsa into an ALSA file device"
samples=$out/wasapi/samples.raw
mkdir -p "$out/wasapi"
# The default device converts to what the sound analysis reads: signed 16-bit, mono, 48 kHz.
# The device is closed while the game is silent and opened again for the next tone, and ALSA's
# file plugin starts its file afresh at each open: its samples go through a pipe that appends
# instead, so the file holds every stretch the device played, one after the other.
cat >"$HOME/.asoundrc" <<EOF
pcm.!default {
  type plug
  slave { pcm "recorder"; format S16_LE; rate 48000; channels 1 }
}
pcm.recorder {
  type file
  slave.pcm "null"
  file "|cat >>$samples"
  format "raw"
}
EOF
timeout 300 "$E2E" run --lane wasapi --script tests/e2e/human_5x5.keys --game "$exe" --headless "$build/korvanel-headless" \
  --out "$out/wasapi" --wrap wine --appear-timeout 30000 | grep -v '^ok '
[ -s "$samples" ] && timeout 300 "$build/korvanel-judge" sound --lane "Wine's audio" --samples "$samples" \
  --format s16 --rate 48000 --tones "$out/wasapi/expected.tones"
echo "== on Xvfb 1600x1200x24 with openbox, $(nproc) cores, $(wine --version)"
