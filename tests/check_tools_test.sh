#!/usr/bin/env bash
# The guard of the test tools (scripts/check-tools) on small trees of its own: a command that no
# package provides, one that set-up does not install, and the forms in which scripts call commands.
set -uo pipefail
guard=$(cd "$(dirname "$0")/.." && pwd)/scripts/check-tools
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

# tree NAME BODY: a tree whose scripts/test is BODY and whose set-up installs only cmake.
tree() {
  mkdir -p "$work/$1/scripts"
  printf '#!/usr/bin/env bash\n[ "${1:-}" = --list-packages ] && echo cmake\n' >"$work/$1/scripts/setup"
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$work/$1/scripts/test"
  chmod +x "$work/$1/scripts/setup" "$work/$1/scripts/test"
}

# expect NAME CODE TEXT: the guard on tree NAME exits CODE and, when TEXT is given, says it.
expect() {
  local output code
  output=$("$guard" --quiet --root "$work/$1" 2>&1)
  code=$?
  if [ "$code" -ne "$2" ] || { [ -n "${3:-}" ] && ! grep -qF -- "$3" <<<"$output"; }; then
    echo "FAIL $1: exit $code, wanted $2${3:+ with \"$3\"}; it said: $output"
    failures=$((failures + 1))
  else
    echo "ok   $1"
    passes=$((passes + 1))
  fi
}

tree not-installed 'korvanel-no-such-tool --help'
expect not-installed 1 "korvanel-no-such-tool (called in scripts/test:2) is not installed"
tree substitution-in-quotes 'x="$(korvanel-no-such-tool -q "$f")"'
expect substitution-in-quotes 1 "korvanel-no-such-tool"
tree behind-wrappers 'timeout --signal=TERM 30 env A=1 korvanel-no-such-tool'
expect behind-wrappers 1 "korvanel-no-such-tool"
tree in-a-called-script 'scripts/more'
printf '#!/usr/bin/env bash\nif korvanel-no-such-tool; then :; fi\n' >"$work/in-a-called-script/scripts/more"
expect in-a-called-script 1 "scripts/more:2"
tree not-from-set-up 'mandoc -Tlint x.6'
if command -v mandoc >/dev/null; then
  expect not-from-set-up 1 "add mandoc to it"
fi
tree everyday-and-own 'f() { :; }
ls | sort -u && cmake --version; f; echo "$(date) korvanel-no-such-tool"
cat <<TEXT
korvanel-no-such-tool in a here-document
TEXT
"$build/korvanel-no-such-tool" ./korvanel-no-such-tool  # korvanel-no-such-tool'
expect everyday-and-own 0

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
