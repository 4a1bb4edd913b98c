#!/usr/bin/env bash
# The game blocked in ReadKey with a real sound server open, each server of our own on a null sink
# and no hardware: Debian's pulseaudio (with module-suspend-on-idle, which Debian's default.pa
# loads: an output no stream plays to sleeps after 5 s), and pipewire with wireplumber and
# pipewire-pulse (and the private D-Bus session wireplumber needs). Each server's processes are
# counted with no client first, then during bench-sdl_blocked_cpu (10 s after 5 s in ReadKey, and 10
# s after 10 s) beside the game's own CPU, RUNS times each, the two servers taking turns; then
# bench-sdl_sound_latency on each, with silences of up to a minute. Every run
# records the game's stream as the server sees it (pactl; pw-link and pw-dump for pipewire), taken
# 3 s after the start, before the counted stretch so that the queries are not counted; one last run
# per server takes it in the middle of the counted stretch instead, to show the stream is still
# there and linked while counted. BASE's game (a commit; none by default, or given as -; the tree
# before the silent stop was 802808d) takes its turn beside this tree's in each run, built with
# this tree's bench-sdl_blocked_cpu.cpp under BUILD/sound-server-base-BASE. The benchmark installs
# the servers when they are missing.
#
#   bench/sound_server_figures.sh [BUILD [RUNS [BASE]]]   BUILD defaults to build (needs its
#                                                         bench-sdl_blocked_cpu,
#                                                         bench-sdl_sound_latency and korvanel-e2e),
#                                                         RUNS to 3; logs and the stream records
#                                                         in BUILD/sound-server-figures.
cd "$(dirname "$0")/.." || exit 1
# shellcheck source=bench/preamble.sh
source bench/preamble.sh
build=${1:-build}
runs=${2:-3}
base=${3:--}
E2E=$build/korvanel-e2e
bench_needs sound_server_figures "$E2E" "$build/bench-sdl_blocked_cpu" "$build/bench-sdl_sound_latency"
bench_out sound-server-figures

trees=(this)
if [ "$base" != - ]; then
  src=$(cd "$build" && pwd)/sound-server-base-$base
  bench_base_tree "$base" "$src" --with bench/sdl_blocked_cpu.cpp --type Release bench-sdl_blocked_cpu
  trees+=("$base")
fi

missing=()
for pair in pulseaudio:pulseaudio pipewire:pipewire pipewire-pulse:pipewire-pulse wireplumber:wireplumber \
  pw-dump:pipewire-bin pactl:pulseaudio-utils dbus-daemon:dbus-daemon jq:jq; do
  command -v "${pair%%:*}" >/dev/null || missing+=("${pair#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null || { echo "sound_server_figures: could not install ${missing[*]}" >&2; exit 1; }
fi

bench_display "$out"

# Each server lives in a directory of its own: its runtime directory, home and configuration, so
# that it neither finds nor disturbs any other server of the machine.
pa=$out/pulseaudio
pw=$out/pipewire
mkdir -p "$pa" "$pw/config/wireplumber/main.lua.d" "$pw/config/wireplumber/bluetooth.lua.d"
chmod 700 "$pa" "$pw"
# (env, not a function, starts the servers: $! is then the server's own id.)
pa_env=(env XDG_RUNTIME_DIR="$pa" HOME="$pa" XDG_CONFIG_HOME="$pa" PULSE_SERVER="unix:$pa/native")
pw_env=(env XDG_RUNTIME_DIR="$pw" HOME="$pw" XDG_CONFIG_HOME="$pw/config" PULSE_SERVER="unix:$pw/pulse/native"
  DBUS_SESSION_BUS_ADDRESS="unix:path=$pw/bus")
in_pa() { "${pa_env[@]}" "$@"; }
in_pw() { "${pw_env[@]}" "$@"; }
# wait_for FILE: true once FILE exists, within 5 s.
wait_for() {
  for _ in $(seq 50); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  echo "sound_server_figures: $1 did not appear" >&2
  return 1
}

"${pa_env[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --load="module-null-sink sink_name=null" \
  --load=module-suspend-on-idle --load="module-native-protocol-unix socket=$pa/native auth-anonymous=1" >"$pa/log" 2>&1 &
started_pids+=($!)
pa_pids=$!
wait_for "$pa/native" || exit 1

# No device monitors: the sink is the null sink made below, whatever hardware the machine has.
cat >"$pw/config/wireplumber/main.lua.d/51-no-devices.lua" <<'EOF'
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
EOF
echo 'bluez_monitor.enabled = false' >"$pw/config/wireplumber/bluetooth.lua.d/51-no-devices.lua"
# wireplumber leaves at once without a session bus.
"${pw_env[@]}" dbus-daemon --session --nofork --address="unix:path=$pw/bus" >"$pw/dbus.log" 2>&1 &
started_pids+=($!)
pw_dbus=$!
wait_for "$pw/bus" || exit 1
"${pw_env[@]}" pipewire >"$pw/pipewire.log" 2>&1 &
started_pids+=($!)
pw_pids=$!
wait_for "$pw/pipewire-0" || exit 1
"${pw_env[@]}" wireplumber >"$pw/wireplumber.log" 2>&1 &
started_pids+=($!)
pw_pids+=,$!
"${pw_env[@]}" pipewire-pulse >"$pw/pipewire-pulse.log" 2>&1 &
started_pids+=($!)
pw_pids+=,$!
wait_for "$pw/pulse/native" || exit 1
in_pw pactl load-module module-null-sink sink_name=null >/dev/null || exit 1
for _ in $(seq 50); do
  [ "$(in_pw pactl get-default-sink 2>/dev/null)" = null ] && break
  sleep 0.1
done
echo "-- pipewire: default sink $(in_pw pactl get-default-sink); $(in_pw pipewire --version | grep -m1 'Linked')"
for pid in ${pw_pids//,/ } $pw_dbus; do
  kill -0 "$pid" 2>/dev/null || { echo "sound_server_figures: $pid ended (logs in $pw)" >&2; exit 1; }
done

# cpu_ns PID: PID's time on the CPU so far, in nanoseconds, over all its threads.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{s += $1} END {printf "%d", s}'; }
sleep 5
declare -A idle_before
for pid in ${pa_pids//,/ } ${pw_pids//,/ } $pw_dbus; do idle_before[$pid]=$(cpu_ns "$pid"); done
sleep 10
for pid in ${pa_pids//,/ } ${pw_pids//,/ } $pw_dbus; do
  echo "-- with no client: $(cat "/proc/$pid/comm") $(awk -v t=$(($(cpu_ns "$pid") - idle_before[$pid])) \
    'BEGIN {printf "%.3f %% of a core over 10 s", 100 * t / 1e9 / 10}')"
done

# stream SERVER FILE: the game's stream as SERVER sees it, into FILE, and one line of it on stdout.
stream() {
  local server=$1 file=$2
  "in_$server" pactl list sink-inputs >"$file" 2>&1
  local line
  line="sink inputs: $(grep -c '^Sink Input' "$file"), $(grep -m1 'Corked:' "$file" | tr -d '\t'),"
  local sink
  sink=$(grep -m1 '^[[:space:]]*Sink:' "$file" | awk '{print $2}')
  line+=" sink $("in_$server" pactl list short sinks | awk -v n="$sink" '$1 == n {print $2, $NF}')"
  if [ "$server" = pw ]; then
    in_pw pw-link -l >>"$file" 2>&1
    in_pw pw-dump >"$file.json" 2>&1
    line+="; links: $(jq -r '([.[] | select(.type == "PipeWire:Interface:Node") | {key: (.id | tostring),
        value: .info.props["node.name"]}] | from_entries) as $name | [.[] | select(.type == "PipeWire:Interface:Link")
        | "\($name[.info["output-node-id"] | tostring]) -> \($name[.info["input-node-id"] | tostring]) \(.info.state)"]
        | join(", ")' "$file.json")"
    line+="; nodes: $(jq -r '[.[] | select(.type == "PipeWire:Interface:Node" and .info.state == "running")
        | .info.props["node.name"]] | join(", ") | if . == "" then "none" else . + " running" end' "$file.json")"
  fi
  echo "   stream at ${3}: $line"
}

# blocked SERVER TREE RUN CHECK_AT [SETTLE]: TREE's bench-sdl_blocked_cpu on SERVER's pulse socket,
# counting 10 s after SETTLE (5) s in ReadKey, its stream recorded CHECK_AT seconds after the start.
blocked() {
  local server=$1 tree=$2 run=$3 at=$4 settle=${5:-5} pids bench=$build/bench-sdl_blocked_cpu
  [ "$server" = pa ] && pids=$pa_pids || pids=$pw_pids
  [ "$tree" = this ] || bench=$src/build/bench-sdl_blocked_cpu
  echo "-- $([ "$server" = pa ] && echo pulseaudio || echo pipewire-pulse), $tree, run $run, after $settle s:"
  (sleep "$at" && stream "$server" "$out/stream-$server-$tree-$run.txt" "$at s") &
  local checker=$!
  "in_$server" PULSE_PID="$pids" SDL_AUDIODRIVER=pulseaudio timeout 60 "$bench" 10 "$settle" | sed 's/^/   /'
  wait "$checker"
}

for run in $(seq "$runs"); do
  for server in pa pw; do
    for tree in "${trees[@]}"; do
      blocked "$server" "$tree" "$run" 3
      blocked "$server" "$tree" "$run" 3 10
    done
  done
done
blocked pa this check 10
blocked pw this check 10
for server in pa pw; do
  echo "-- Sound to first sample, $([ "$server" = pa ] && echo pulseaudio || echo pipewire-pulse):"
  "in_$server" SDL_AUDIODRIVER=pulseaudio timeout 200 "$build/bench-sdl_sound_latency" 100 2 4 8 12 60 | sed 's/^/   /'
done
for pid in ${pa_pids//,/ } ${pw_pids//,/ } $pw_dbus; do
  kill -0 "$pid" 2>/dev/null || echo "sound_server_figures: server process $pid ended during the run" >&2
done
echo "-- on Xvfb 1600x1200x24 with openbox, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
