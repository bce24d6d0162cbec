#!/usr/bin/env bash
# README.md's table of named formats is what sekpack --format=list prints. Every row of its table
# of common disk formats holds against libdsk: the sekpack command line of
# the row, run on a RAW image, gives the image that libdsk's dsktrans makes of the same RAW image
# in the row's libdsk format, and the row says rightly whether the two agree to the byte and which
# RAW layout libdsk's logical sector order needs.
# Arguments: sekpack binary, README.md. Status 77 skips where libdsk's tools are missing, except
# under continuous integration.
set -euo pipefail
sekpack=$1 readme=$2
source "$(dirname "$0")/common.sh"

# The table of named formats: name, the options it stands for, description, as sekpack lists them.
listed=$("$sekpack" --format=list | sed -E 's/^--format=([^ ]+) +(-.* -f[0-9A-F]{2}) +(.*)$/\1 | \2 | \3/')
documented=$(grep -E '^\| `[a-z0-9]+` \| `-[deo] ' "$readme" | sed -E 's/^\| `([^`]*)` \| `([^`]*)` \| (.*) \|$/\1 | \2 | \3/')
[ -n "$documented" ] || fail "README.md has no table of named formats"
[ "$listed" = "$documented" ] || fail "README.md's table of named formats is not what sekpack --format=list prints:
$(diff <(echo "$listed") <(echo "$documented") || true)"

for tool in dsktrans dskform; do
  command -v "$tool" >/dev/null || missing "$tool" libdsk-utils
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Table rows: | disk | `libdsk format` | libdsk sides | `sekpack ... in out` | same bytes | layout |
rows=$(grep -E '^\| .*\| `[a-z0-9]+` \|.*\| `sekpack [^`]*` \|' "$readme" || true)
[ -n "$rows" ] || fail "README.md has no table of disk formats"
known=$(dskform -formats 2>&1)

# Differences between libdsk's image ($1) and sekpack's ($2) other than the creator and the data
# rate and recording mode bytes of each Track-Info block: "sector-numbers" when only sector numbers
# differ as well, "none", or the first offset that differs otherwise.
differences() {
  local block
  block=$(( $(od -An -tu1 -j52 -N1 "$1") * 256 ))
  { cmp -l "$1" "$2" || true; } | awk -v block="$block" '
    { o = $1 - 1
      if (o < 256) { if (o >= 34 && o < 48) next; print "offset " o; bad = 1; exit }
      k = (o - 256) % block
      if (k == 18 || k == 19) next
      if (k >= 24 && k < 256 && (k - 24) % 8 == 2) { numbers = 1; next }
      print "offset " o; bad = 1; exit }
    END { if (!bad) print (numbers ? "sector-numbers" : "none") }'
}

count=0
while IFS='|' read -r _ disk format sides command same layout _; do
  format=$(tr -d ' `' <<<"$format")
  sides=$(tr -d ' ' <<<"$sides")
  command=$(sed 's/^ *`//; s/` *$//' <<<"$command")
  layout=$(tr -d ' `' <<<"$layout")
  disk=$(sed 's/^ *//; s/ *$//' <<<"$disk")
  row="$disk ($format)"
  grep -qE "^ +$format +:" <<<"$known" || fail "$row: libdsk has no format $format"

  # The geometry the command line states, and a RAW image of that size with random sectors.
  read -r -a words <<<"$command"
  [ "${words[0]}" = sekpack ] && [ "${#words[@]}" -ge 4 ] || fail "$row: not a sekpack command line: $command"
  options=("${words[@]:1:${#words[@]}-3}")
  tracks='' sectors='' size='' heads=2 layout_option=-d geometry=()
  for option in "${options[@]}"; do
    [[ $option == -[deo]* ]] || geometry+=("$option")
    case $option in
      -t*) tracks=${option#-t} ;;
      -s*) sectors=${option#-s} ;;
      -l*) size=${option#-l} ;;
      -o) heads=1 layout_option=-o ;;
      -e) layout_option=-e ;;
    esac
  done
  [ -n "$tracks" ] && [ -n "$sectors" ] && [ -n "$size" ] || fail "$row: $command lacks -t, -s or -l"
  head -c $(( tracks * heads * sectors * (128 << size) )) /dev/urandom >"$work/disk.raw"

  "$sekpack" "${options[@]}" "$work/disk.raw" "$work/sekpack.dsk" >/dev/null ||
    fail "$row: $command failed"
  # libdsk's raw type alternates the sides, as -d and -o do.
  [ "$layout_option" != -e ] || fail "$row: the table gives -e; its RAW images come from dsktrans -otype raw"
  dsktrans -itype raw -format "$format" -otype edsk "$work/disk.raw" "$work/libdsk.dsk" >/dev/null 2>&1 ||
    fail "$row: dsktrans cannot write $format"
  [ "$(stat -c %s "$work/libdsk.dsk")" = "$(stat -c %s "$work/sekpack.dsk")" ] ||
    fail "$row: libdsk's image is $(stat -c %s "$work/libdsk.dsk") bytes, sekpack's $(stat -c %s "$work/sekpack.dsk")"
  found=$(differences "$work/libdsk.dsk" "$work/sekpack.dsk")
  case $same in
    *yes*) [ "$found" = none ] || fail "$row: the table says the same bytes, but they differ: $found" ;;
    *no*) [ "$found" = sector-numbers ] || fail "$row: the table says only the sector numbers differ, found: $found" ;;
    *) fail "$row: 'same bytes' is neither yes nor no: $same" ;;
  esac

  # libdsk's logical order: which sekpack layout reads a RAW image in that order.
  dsktrans -itype edsk -format "$format" -logical -otype raw "$work/libdsk.dsk" "$work/logical.raw" >/dev/null 2>&1 ||
    fail "$row: dsktrans cannot write $format in logical order"
  case $sides in
    alt) expected_layout=$layout_option ;;
    outout) expected_layout=-e ;;
    outback) expected_layout=none ;;
    *) fail "$row: unknown libdsk sides '$sides'" ;;
  esac
  [ "$layout" = "$expected_layout" ] || fail "$row: libdsk sides $sides need layout $expected_layout, the table says $layout"
  if [ "$layout" = none ]; then
    # Neither the alternated nor the continuous layout reads it.
    ! cmp -s "$work/logical.raw" "$work/disk.raw" || fail "$row: the logical order is the alternated one"
    "$sekpack" -e "${geometry[@]}" "$work/logical.raw" "$work/logical.dsk" >/dev/null ||
      fail "$row: sekpack -e failed on the logical order"
    ! cmp -s "$work/logical.dsk" "$work/sekpack.dsk" || fail "$row: the logical order is the continuous one"
  else
    "$sekpack" "$layout" "${geometry[@]}" "$work/logical.raw" "$work/logical.dsk" >/dev/null ||
      fail "$row: sekpack $layout failed on the logical order"
    cmp -s "$work/logical.dsk" "$work/sekpack.dsk" || fail "$row: $layout does not read libdsk's logical order"
  fi
  # dsktrans's out-and-out RAW type is the continuous layout.
  if [ "$heads" = 2 ]; then
    dsktrans -itype edsk -format "$format" -otype rawoo "$work/libdsk.dsk" "$work/rawoo.raw" >/dev/null 2>&1 ||
      fail "$row: dsktrans cannot write $format out and out"
    "$sekpack" -e "${geometry[@]}" "$work/rawoo.raw" "$work/rawoo.dsk" >/dev/null ||
      fail "$row: sekpack -e failed on the out-and-out RAW image"
    cmp -s "$work/rawoo.dsk" "$work/sekpack.dsk" || fail "$row: -e does not read dsktrans's rawoo type"
  fi
  count=$((count + 1))
done <<<"$rows"
echo "$count formats of README.md agree with libdsk"
