#!/usr/bin/env bash
# `cmake --install` into an empty prefix installs the three programs and their manual pages, and
# nothing else; the programs run and the pages are the ones the build made of man/.
# Arguments: cmake binary, build directory. Status 77 skips where man is missing, once all else
# has passed, except under continuous integration.
set -euo pipefail
cmake=$1 build=$2
source "$(dirname "$0")/common.sh"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

page_suffix=.1
command -v gzip >/dev/null && page_suffix=.1.gz
expected=$(printf '%s\n' bin bin/sekpack bin/sekpeel bin/sekinfo share share/man share/man/man1 \
  "share/man/man1/sekpack$page_suffix" "share/man/man1/sekpeel$page_suffix" "share/man/man1/sekinfo$page_suffix" | sort)
actual=$(cd "$prefix" && find . -mindepth 1 -printf '%P\n' | sort)
if [ "$actual" != "$expected" ]; then
  echo "installed tree differs from the expected one:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi

# Without arguments the converters print their usage text (100); sekinfo finds no file named (2).
declare -A bare_status=([sekpack]=100 [sekpeel]=100 [sekinfo]=2)
for program in sekpack sekpeel sekinfo; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
  status=0
  "$prefix/bin/$program" >/dev/null 2>&1 || status=$?
  [ "$status" -eq "${bare_status[$program]}" ] ||
    fail "bin/$program without arguments: status $status, not ${bare_status[$program]}"

  page="$prefix/share/man/man1/$program$page_suffix"
  if [ "$page_suffix" = .1.gz ]; then
    gzip -dc "$page" | cmp - "$build/man/$program.1" || fail "$page is not the built $program.1"
  else
    cmp "$page" "$build/man/$program.1" || exit 1
  fi
  # man finds the page under the prefix the way it finds any installed page.
  if command -v man >/dev/null; then
    found=$(man --manpath="$prefix/share/man" -w "$program")
    [ "$found" = "$page" ] || fail "man finds '$found' for $program, not $page"
  fi
done
echo "installed: $(echo "$actual" | tr '\n' ' ')"
command -v man >/dev/null || missing man man-db
