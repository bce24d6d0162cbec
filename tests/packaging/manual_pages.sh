#!/usr/bin/env bash
# The manual pages are clean roff that man renders without a warning, give whatis a proper NAME
# line, and stay true to the programs: every option of a usage text has its entry, every exit
# status its paragraph, every message its entry among the diagnostics, and the version is the
# project's.
# Arguments: sekpack binary, sekpeel binary, sekinfo binary, source directory, directory of the
# built pages, project version. Status 77 skips where mandoc or man is missing, except under continuous
# integration.
set -euo pipefail
declare -A binaries=([sekpack]=$1 [sekpeel]=$2 [sekinfo]=$3)
source=$4 built=$5 version=$6
source "$(dirname "$0")/common.sh"

# Lint with the strictest checker at hand: any warning fails.
if command -v mandoc >/dev/null; then
  mandoc -Tlint -W warning "$built"/sekpack.1 "$built"/sekpeel.1 "$built"/sekinfo.1 || fail "mandoc finds faults in the manual pages"
elif command -v groff >/dev/null && [ "${CI:-}" != true ]; then
  out=$(groff -man -ww -z "$built"/sekpack.1 "$built"/sekpeel.1 "$built"/sekinfo.1 2>&1)
  [ -z "$out" ] || fail "groff warns: $out"
else
  missing mandoc mandoc
fi
command -v man >/dev/null || missing man man-db
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The lines of one section of a page, from its .SH line to the next.
section() { awk -v name="$2" '/^\.SH / { inside = ($0 == ".SH " name) ; next } inside' "$1"; }

# What each program says of itself: the option names of its usage text, its exit statuses, and the
# messages that its DIAGNOSTICS section must explain. The converters print their usage text when
# run without arguments and keep their statuses and messages in tables; sekinfo prints its own with
# --help and keeps its statuses as constants and its messages beside them.
options_of() {
  if [ "$1" = sekinfo ]; then
    "${binaries[$1]}" --help | grep -oE '^      --[a-z]+' | tr -d ' -' | sort
    return
  fi
  local status=0 usage
  usage=$("${binaries[$1]}" 2>/dev/null) || status=$?
  [ "$status" -eq 100 ] || fail "$1 without arguments: status $status, not 100"
  # Both have options their usage text does not show: the long ones --help adds, and for sekpack
  # every option a named format stands for, as --format=list prints them.
  {
    grep -oE '^  -[a-z] ' <<<"$usage" | tr -d ' -'
    "${binaries[$1]}" --help | grep -oE '^  --?[a-z]+' | tr -d ' -'
    if [ "$1" = sekpack ]; then
      "${binaries[$1]}" --format=list | grep -oE ' -[a-z]' | tr -d ' -'
    fi
  } | sort -u
}
statuses_of() {
  if [ "$1" = sekinfo ]; then
    grep -oE '= [0-9]+;' "$source/sekinfo/run.hpp" | tr -dc '0-9\n' | sort -n
  else
    grep -oE '= [0-9]+,' "$source/$1/exit_status.hpp" | tr -dc '0-9\n' | sort -n
  fi
}
messages_of() {
  if [ "$1" = sekinfo ]; then
    sed -n 's/.*std::string_view k[A-Za-z]* = "\([^"]*\)";.*/\1/p' "$source/sekinfo/messages.hpp" |
      sed "s/'%1'.*//; s/^Try .*//" | grep -v '^$'
  else
    sed -n 's/.*return {"\([^"]*\)".*/\1/p' "$source/$1/messages.cpp" |
      sed 's/\\n//g; s/%1$//; s/ *$//' | grep -v '^$'
  fi
}

for program in sekpack sekpeel sekinfo; do
  page="$built/$program.1"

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

  # Options: the names of the usage text against the entries of OPTIONS.
  from_usage=$(options_of "$program")
  from_page=$(section "$page" OPTIONS | grep -A1 '^\.TP' | grep -oE '^\.BI? (\\-)+[a-z]+' | sed 's/.*-//' | sort -u)
  [ -n "$from_usage" ] && [ "$from_usage" = "$from_page" ] ||
    fail "$program.1 OPTIONS has $(echo $from_page), the usage text $(echo $from_usage)"

  # Exit statuses: the values the program returns against the paragraphs of EXIT STATUS.
  from_code=$(statuses_of "$program")
  from_page=$(section "$page" "EXIT STATUS" | grep -A1 '^\.TP' | grep -oE '^\.B [0-9]+$' | tr -dc '0-9\n' | sort -n)
  [ -n "$from_code" ] && [ "$from_code" = "$from_page" ] ||
    fail "$program.1 EXIT STATUS has $(echo $from_page), the program $(echo $from_code)"

  # Messages: each has an entry of DIAGNOSTICS (sekinfo's follow the file name they are about).
  diagnostics=$(MANWIDTH=200 man -l "$page" 2>/dev/null | awk '/^[A-Z]/ { inside = ($0 == "DIAGNOSTICS"); next } inside')
  [ -n "$diagnostics" ] || fail "$program.1 has no DIAGNOSTICS section"
  while IFS= read -r message; do
    awk -v message="$message" '{ sub(/^ +/, "") } index($0, message) == 1 || index($0, ": " message) > 0 { found = 1 }
      END { exit !found }' <<<"$diagnostics" || fail "$program.1 DIAGNOSTICS has no entry for \"$message\""
  done < <(messages_of "$program")
done
echo "the three pages lint clean, render, and match the usage texts, statuses and messages"
