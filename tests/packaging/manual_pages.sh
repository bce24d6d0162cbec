#!/usr/bin/env bash
# The manual pages are clean roff that man renders without a warning, give whatis a proper NAME
# line, and stay true to the programs: every option of a usage text has its entry, every exit
# status its paragraph, and the version is the project's.
# Arguments: sekpack binary, sekpeel binary, source directory, project version.
# Status 77 skips where no roff checker is installed, unless SEK_REQUIRE_TOOLS is set.
set -euo pipefail
declare -A binaries=([sekpack]=$1 [sekpeel]=$2)
source=$3 version=$4

fail() { echo "$*" >&2; exit 1; }
missing() {
  [ -z "${SEK_REQUIRE_TOOLS:-}" ] || fail "$1 missing"
  echo "$1 missing: skipped"
  exit 77
}

# Lint with the strictest checker at hand: any warning fails.
if command -v mandoc >/dev/null; then
  mandoc -Tlint -W warning "$source"/man/sekpack.1 "$source"/man/sekpeel.1 ||
    fail "mandoc finds faults in the manual pages"
elif command -v groff >/dev/null; then
  out=$(groff -man -ww -z "$source"/man/sekpack.1 "$source"/man/sekpeel.1 2>&1)
  [ -z "$out" ] || fail "groff warns: $out"
else
  missing "mandoc and groff"
fi
command -v man >/dev/null || missing man
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The lines of one section of a page, from its .SH line to the next.
section() { awk -v name="$2" '/^\.SH / { inside = ($0 == ".SH " name) ; next } inside' "$1"; }

for program in sekpack sekpeel; do
  page="$source/man/$program.1"
  binary=${binaries[$program]}

  rendered=$(MANWIDTH=80 man --warnings -l "$page" 2>"$work/warnings") ||
    fail "man -l $program.1 failed: $(cat "$work/warnings")"
  [ ! -s "$work/warnings" ] || fail "man -l $program.1 warns: $(cat "$work/warnings")"
  for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
    grep -qx "$heading" <<<"$rendered" || fail "$program.1 renders without the section $heading"
  done

  if command -v lexgrog >/dev/null; then
    whatis=$(lexgrog "$page") || fail "whatis cannot parse the NAME section of $program.1"
    [[ "$whatis" == *"\"$program - "* ]] || fail "$program.1 NAME line: $whatis"
  fi

  title=$(grep -m 1 '^\.TH ' "$page") || fail "$program.1 has no .TH line"
  [[ "$title" =~ ^\.TH\ ${program^^}\ 1\ \"[0-9-]+\"\ \"sekconverters\ $version\" ]] ||
    fail "$program.1 does not name section 1 and version $version in its .TH line: $title"

  # Options: the letters of the usage text against the entries of OPTIONS.
  status=0
  usage=$("$binary" 2>/dev/null) || status=$?
  [ "$status" -eq 100 ] || fail "$program without arguments: status $status, not 100"
  from_usage=$(grep -oE '^  -[a-z] ' <<<"$usage" | tr -d ' -' | sort)
  from_page=$(section "$page" OPTIONS | grep -A1 '^\.TP' | grep -oE '^\.BI? \\-[a-z]' | sed 's/.*-//' | sort)
  [ "$from_usage" = "$from_page" ] ||
    fail "$program.1 OPTIONS has $(echo $from_page), the usage text $(echo $from_usage)"

  # Exit statuses: the values of the program's status table against the paragraphs of EXIT STATUS.
  from_code=$(grep -oE '= [0-9]+,' "$source/$program/exit_status.hpp" | tr -dc '0-9\n' | sort -n)
  from_page=$(section "$page" "EXIT STATUS" | grep -A1 '^\.TP' | grep -oE '^\.B [0-9]+$' | tr -dc '0-9\n' | sort -n)
  [ "$from_code" = "$from_page" ] ||
    fail "$program.1 EXIT STATUS has $(echo $from_page), the program $(echo $from_code)"
done
echo "both pages lint clean, render, and match the usage texts and status tables"
