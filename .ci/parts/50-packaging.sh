#!/usr/bin/env bash
# Packaging and documentation: the packaging tests (installed tree, Debian package and lintian,
# manual pages, disk format table) with every tool they need, and README.md's commands as written:
# the first in a fresh copy of the sources with nothing but a compiler, CMake and make.
set -euo pipefail
source .ci/lib.sh
require_tools mandoc:mandoc man:man-db gzip:gzip dpkg-deb:dpkg lintian:lintian dsktrans:libdsk-utils git:git

echo "--- packaging tests, every tool present"
ctest --test-dir build -L packaging --output-on-failure --no-tests=error | tee build/packaging.log
fail_on_skipped_tests build/packaging.log build

# The body of the n-th sh block under a README heading.
readme_block() {
  awk -v heading="$1" -v wanted="$2" '
    /^## / { inside = ($0 == heading); next }
    inside && /^```sh$/ { block++; copying = (block == wanted); next }
    /^```$/ { copying = 0; next }
    copying' README.md
}

echo "--- README.md: the test command is the one of .ci/parts/10-tests.sh"
test_command=$(readme_block "## Fresh start" 2)
grep -qxF -- "$test_command" .ci/parts/10-tests.sh ||
  { echo "README.md's test command is not the one .ci/parts/10-tests.sh runs: $test_command" >&2; exit 1; }

echo "--- README.md: the first command, in a fresh copy, with only a compiler, CMake and make"
first_command=$(readme_block "## Fresh start" 1)
[ -n "$first_command" ] || { echo "README.md has no first command" >&2; exit 1; }
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
mkdir "$fresh/sources" "$fresh/tools"
git ls-files -z | tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$fresh/sources" -xf -
# The commands a minimal Debian has (its essential packages) and those of the packages that bring
# the compiler, CMake and make; nothing else is on the PATH.
owner() { dpkg -S "$1" 2>/dev/null | sed -n '1s/:.*//p'; }
packages=$(dpkg-query -W -f='${Package} ${Essential}\n' | awk '$2 == "yes" { print $1 }')
for command in c++ g++ cc gcc cpp as ld ar ranlib cmake make; do
  path=$(command -v "$command") || { echo "$command missing" >&2; exit 1; }
  packages+=" $(owner "$path") $(owner "$(readlink -f "$path")")"
done
for package in $packages; do
  dpkg -L "$package" 2>/dev/null | grep -E '^(/usr)?/s?bin/[^/]+$' || true
done | while read -r path; do
  [ -x "$path" ] && ln -sf "$path" "$fresh/tools/"
done
(cd "$fresh/sources" && env -i PATH="$fresh/tools" HOME="$fresh" bash -euo pipefail -c "$first_command")
# GoogleTest is installed here, but the first command must not even look for it.
! grep -q '^GTest_DIR\|^GTEST_' "$fresh/sources/build/CMakeCache.txt" ||
  { echo "README.md's first command looks for GoogleTest" >&2; exit 1; }
