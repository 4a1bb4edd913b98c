# shellcheck shell=bash
# Sourced by scripts/setup and scripts/package: each stage of the work shows as one short line,
# its whole output going to a log file that is named if the stage fails.
#   stage_log FILE        where the output goes (emptied)
#   stage TITLE COMMAND…  runs COMMAND, showing "TITLE … done (N s)"
stage_log() {
  STAGE_LOG=$1
  mkdir -p "$(dirname "$STAGE_LOG")"
  : >"$STAGE_LOG"
}

stage() {
  local title=$1
  shift
  local start=$SECONDS
  printf '%s … ' "$title"
  echo "== $title" >>"$STAGE_LOG"
  if "$@" >>"$STAGE_LOG" 2>&1; then
    echo "done ($((SECONDS - start)) s)"
  else
    echo "failed"
    echo "The whole output is in $STAGE_LOG; its end:" >&2
    tail -n 15 "$STAGE_LOG" >&2
    exit 1
  fi
}
