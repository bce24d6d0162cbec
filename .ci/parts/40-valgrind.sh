#!/usr/bin/env bash
# Full conversions through both programs under valgrind's memcheck, the largest image included,
# sekinfo's descriptions of every image and file made here, and the main failing runs: any invalid access, use of an uninitialised byte or leak fails the
# run, and each run must still end with its own status.
set -euo pipefail
source .ci/lib.sh
require_tools valgrind:valgrind
if [ ! -x build/sekpack/sekpack ] || [ ! -x build/sekpeel/sekpeel ] || [ ! -x build/sekinfo/sekinfo ]; then
  cmake -S . -B build && cmake --build build -j2 --target sekpack sekpeel sekinfo
fi
sekpack=$(realpath build/sekpack/sekpack)
sekpeel=$(realpath build/sekpeel/sekpeel)
sekinfo=$(realpath build/sekinfo/sekinfo)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# expect status program arguments...
expect() {
  local wanted=$1 status=0
  shift
  valgrind --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect \
    --errors-for-leak-kinds=definite,indirect "$@" > "$work/console" 2>&1 || status=$?
  if [ "$status" -ne "$wanted" ]; then
    cat "$work/console"
    echo "status $status, expected $wanted: $*"
    return 1
  fi
  echo "status $status: ${1##*/} ${*:2}"
}

cd "$work"
# The largest image: 102 tracks, two sides, 29 sectors of 1024 bytes; back to RAW and compared.
head -c $((102 * 2 * 29 * 1024)) /dev/urandom > largest.raw
expect 0 "$sekpack" -t102 -s29 -l3 largest.raw largest.dsk
expect 0 "$sekpeel" largest.dsk largest.back
cmp largest.raw largest.back

# Interleaved sides in the continuous layout, a keep count, filler and gap; put back in order.
head -c $((80 * 2 * 9 * 512 - 700)) /dev/urandom > pc.raw
expect 0 "$sekpack" -e -t80 -s9 -l2 -k3 -q1,3,5,7,9,2,4,6,8 -w9,8,7,6,5,4,3,2,1 -r2,1,3,4,5,6,7,8,9 -f00 -g2A pc.raw pc.dsk
expect 0 "$sekpeel" -k3 -q1,2,3,4,5,6,7,8,9 pc.dsk pc.back
# An odd number of 128-byte sectors on one side.
head -c $((40 * 7 * 128)) /dev/urandom > odd.raw
expect 0 "$sekpack" -o -t40 -s7 -l0 odd.raw odd.dsk
expect 0 "$sekpeel" odd.dsk odd.back
cmp odd.raw odd.back

# Failing runs free everything too.
head -c 20000 largest.dsk > truncated.dsk
expect 4 "$sekpeel" truncated.dsk truncated.raw
expect 7 "$sekpack" -t40 -s9 -l2 pc.raw /dev/full
expect 7 "$sekpeel" pc.dsk /dev/full
expect 3 "$sekpeel" pc.dsk pc.dsk
expect 10 "$sekpeel" -q2,1 pc.dsk wrong.raw
expect 99 "$sekpack" -t80x -s9 -l2 pc.raw out.dsk
expect 100 "$sekpeel"

# sekinfo reads every kind of file, and fails cleanly on one it cannot read.
expect 0 "$sekinfo" largest.dsk pc.dsk odd.dsk truncated.dsk largest.raw odd.raw
expect 0 "$sekinfo" --json largest.dsk pc.dsk odd.dsk truncated.dsk largest.raw odd.raw
expect 1 "$sekinfo" missing.dsk pc.dsk
expect 2 "$sekinfo" --unknown
