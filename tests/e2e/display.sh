# Sourced by scripts/test-window and bench/window_figures.sh: an X server of our own for the game.
# shellcheck shell=bash
#   start_display DIR    Xvfb on a free display (Xvfb picks it and names it on fd 3), 1600 x 1200
#                        at 24 bits, with the openbox window manager; sets DISPLAY. Logs in DIR.
#                        False, with the reason on stderr, when either is not up within 10 s.
#   stop_started         stops everything started here, by process id (started_pids): each one's
#                        process group where it leads one (a script with set -m), so that what it
#                        started in turn (a soak's jobs, valgrind's game) ends as well.
# E2E must name the korvanel-e2e program, which waits for the server and the window manager.
started_pids=()

start_display() {
  local dir=$1 waited=0
  mkdir -p "$dir"
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  started_pids+=($!)
  while [ ! -s "$dir/display" ] && [ "$waited" -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  if [ ! -s "$dir/display" ]; then
    echo "Xvfb did not start within 10 s (see $dir/xvfb.log)" >&2
    return 1
  fi
  DISPLAY=:$(head -n 1 "$dir/display")
  export DISPLAY
  openbox >"$dir/openbox.log" 2>&1 &
  started_pids+=($!)
  if ! "$E2E" display --timeout 10000 --window-manager yes; then
    echo "openbox did not start on $DISPLAY within 10 s (see $dir/openbox.log)" >&2
    return 1
  fi
}

stop_started() {
  local pid
  for pid in "${started_pids[@]}"; do
    kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null
  done
  for pid in "${started_pids[@]}"; do
    wait "$pid" 2>/dev/null
  done
  started_pids=()
}
