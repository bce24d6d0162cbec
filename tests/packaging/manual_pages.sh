#!/usr/bin/env bash
# The manual pages are clean roff that man renders without a warning, give whatis a proper NAME
# line, and stay true to the programs: every option of a usage text has its entry, every exit
# status its paragraph, every message its entry among the diagnostics, and the version is the
# project's.
# Arguments: sekpack binary, sekpeel binary, source directory, directory of the built pages,
# project version. Status 77 skips where mandoc or man is missing, except under continuous
# integration.
set -euo pipefail
declare -A binaries=([sekpack]=$1 [sekpeel]=$2)
source=$3 built=$4 version=$5
source "$(dirname "$0")/common.sh"

# Lint with the strictest checker at hand: any warning fails.
if command -v mandoc >/dev/null; then
  mandoc -Tlint -W warning "$built"/sekpack.1 "$built"/sekpeel.1 || fail "mandoc finds faults in the manual pages"
elif command -v groff >/dev/null && [ "${CI:-}" != true ]; then
  out=$(groff -man -ww -z "$built"/sekpack.1 "$built"/sekpeel.1 2>&1)
  [ -z "$out" ] || fail "groff warns: $out"
else
  missing mandoc mandoc
fi
command -v man >/dev/null || missing man man-db
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The lines of one section of a page, from its .SH line to the next.
section() { awk -v name="$2" '/^\.SH / { inside = ($0 == ".SH " name) ; next } inside' "$1"; }

for program in sekpack sekpeel; do
  page="$built/$program.1"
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

  # Messages: every result line of the program's status table heads an entry of DIAGNOSTICS.
  diagnostics=$(MANWIDTH=200 man -l "$page" 2>/dev/null | awk '/^[A-Z]/ { inside = ($0 == "DIAGNOSTICS"); next } inside')
  [ -n "$diagnostics" ] || fail "$program.1 has no DIAGNOSTICS section"
  while IFS= read -r message; do
    awk -v message="$message" '{ sub(/^ +/, "") } index($0, message) == 1 { found = 1 } END { exit !found }' \
      <<<"$diagnostics" || fail "$program.1 DIAGNOSTICS has no entry for \"$message\""
  done < <(sed -n 's/.*return {"\([^"]*\)".*/\1/p' "$source/$program/messages.cpp" |
           sed 's/\\n//g; s/%s$//; s/ *$//' | grep -v '^$')
done
echo "both pages lint clean, render, and match the usage texts, status tables and messages"
