# What every figures script in bench/ starts with, sourced after it has set `build` (its first
# argument, build by default) and gone to the top of the tree:
#   bench_needs NAME FILE...       stops the script, saying so, when a FILE is not built
#   bench_out FOLDER               out=BUILD/FOLDER, made fresh (bench_out FOLDER keep: kept)
#   bench_display DIR              an X server with openbox of the script's own (tests/e2e/
#                                  display.sh), stopped however the script ends
#   bench_base_tree COMMIT DIR [--with FILE]... [--type TYPE] TARGET...
#                                  COMMIT's tree in DIR (with this tree's FILEs over its own),
#                                  built once into DIR/build (CMAKE_BUILD_TYPE TYPE, by default
#                                  RelWithDebInfo) with TARGETs: the base that a script compares
#                                  this tree with, given by its caller, never a commit written in
set -uo pipefail

bench_needs() {
  local name=$1 file
  shift
  for file in "$@"; do
    if [ ! -e "$file" ]; then
      echo "$name: $file is not built (scripts/setup --test)" >&2
      exit 1
    fi
  done
}

bench_out() {
  out=$(cd "$build" && pwd)/$1
  [ "${2:-}" = keep ] || rm -rf "$out"
  mkdir -p "$out"
}

bench_display() {
  # shellcheck source=tests/e2e/display.sh
  source tests/e2e/display.sh
  trap stop_started EXIT
  trap 'exit 130' INT TERM HUP
  start_display "$1" || exit 1
}

bench_base_tree() {
  local commit=$1 dir=$2 type=RelWithDebInfo
  shift 2
  local with=()
  while [ "$#" -gt 0 ]; do
    case "$1" in
      --with) with+=("$2"); shift 2 ;;
      --type) type=$2; shift 2 ;;
      *) break ;;
    esac
  done
  [ -x "$dir/build/$1" ] && return 0
  rm -rf "$dir"
  mkdir -p "$dir"
  git archive "$commit" | tar -x -C "$dir" || exit 1
  local file
  for file in "${with[@]}"; do cp "$file" "$dir/$file" || exit 1; done
  cmake -S "$dir" -B "$dir/build" -DCMAKE_BUILD_TYPE="$type" >/dev/null || exit 1
  cmake --build "$dir/build" -j "$(nproc)" --target "$@" >/dev/null || exit 1
}
