#!/usr/bin/env bash
# `cpack -G DEB` builds a Debian package that holds the three programs and their manual pages, with
# the package's metadata, copyright file and changelog, and programs that still run after
# stripping; lintian finds no error and no warning in it.
# Arguments: cpack binary, build directory, project version, LICENSE. Status 77 skips where dpkg or
# lintian is missing, except under continuous integration.
set -euo pipefail
cpack=$1 build=$2 version=$3 license=$4
source "$(dirname "$0")/common.sh"

command -v dpkg-deb >/dev/null || missing dpkg-deb dpkg
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; exit 1; }

shopt -s nullglob
debs=("$out"/*.deb)
[ "${#debs[@]}" -eq 1 ] || { echo "expected one package, found ${#debs[@]}" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"
dpkg-deb -c "$deb" | tee "$out/contents"
dpkg-deb -x "$deb" "$out/root"

files=$(awk '$1 !~ /^d/ { print $6 }' "$out/contents" | sort)
expected=$(printf '%s\n' ./usr/bin/sekpack ./usr/bin/sekpeel ./usr/bin/sekinfo \
  ./usr/share/man/man1/sekpack.1.gz ./usr/share/man/man1/sekpeel.1.gz ./usr/share/man/man1/sekinfo.1.gz \
  ./usr/share/doc/sekconverters/copyright ./usr/share/doc/sekconverters/changelog.Debian.gz \
  ./usr/share/lintian/overrides/sekconverters | sort)
[ "$files" = "$expected" ] || fail "package files differ: $(echo "$files" | tr '\n' ' ')"
for program in sekpack sekpeel sekinfo; do
  grep -Eq "^-rwxr-xr-x root/root .* \./usr/bin/$program\$" "$out/contents" ||
    fail "usr/bin/$program is not an executable owned by root"
done

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = sekconverters ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "Version: $(field Version)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
# Split on commas and compare names literally: "++" would be a quantifier in a pattern.
depends_names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
# Every shared library the programs load comes from a package that Depends names.
for program in sekpack sekpeel sekinfo; do
  while read -r soname; do
    case $soname in
      libc.so.6 | libm.so.6) library=libc6 ;;
      libgcc_s.so.1) library=libgcc-s1 ;;
      libstdc++.so.6) library=libstdc++6 ;;
      libgcrypt.so.20) library=libgcrypt20 ;;
      ld-linux*) continue ;;
      *) fail "$program loads $soname, which no dependency of the package accounts for" ;;
    esac
    grep -qxF "$library" <<<"$depends_names" || fail "$program loads $soname, but Depends lacks $library: $depends"
  done < <(readelf -d "$out/root/usr/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done
# Every versioned dependency holds on the system that built the package.
while read -r name relation version; do
  [ -n "$relation" ] || continue
  installed=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) || continue
  dpkg --compare-versions "$installed" "${relation#(}" "${version%)}" ||
    fail "Depends: $name $relation $version, but $installed is installed"
done < <(tr ',' '\n' <<<"$depends")
# A synopsis line, then a long description that does not repeat it.
# (Read the field once: a reader that stops early would break dpkg-deb's pipe.)
description=$(field Description)
synopsis=${description%%$'\n'*}
long=${description#"$synopsis"}
[ "$synopsis" = "convert floppy-disk images between RAW and Extended DSK" ] || fail "synopsis: $synopsis"
[ -n "$long" ] || fail "the package has no long description"
! grep -qF "$synopsis" <<<"$long" || fail "the long description repeats the synopsis"
dpkg-deb -f "$deb" | sed 's/^/  /'

# The stripped programs still run, and the pages inside decompress.
for program in sekpack sekpeel sekinfo; do
  status=0
  "$out/root/usr/bin/$program" >/dev/null 2>&1 || status=$?
  expected_status=100
  [ "$program" != sekinfo ] || expected_status=2  # no file named
  [ "$status" -eq "$expected_status" ] || fail "packaged $program without arguments: status $status, not $expected_status"
  gzip -t "$out/root/usr/share/man/man1/$program.1.gz" || fail "packaged $program.1.gz is broken"
done

# The licence is LICENSE's, and the changelog's newest entry is this version.
doc=$out/root/usr/share/doc/sekconverters
holders=$(sed -n 's/^Copyright (c) //p' "$license")
grep -qxF "Copyright: $holders" "$doc/copyright" || fail "the copyright file does not name $holders"
last_term=$(grep -v '^$' "$license" | tail -n 1)
grep -qxF " $last_term" "$doc/copyright" || fail "the copyright file lacks the licence's terms"
entry=$(gzip -dc "$doc/changelog.Debian.gz" | sed -n 1p)
[ "$entry" = "sekconverters ($(field Version)) unstable; urgency=medium" ] || fail "changelog.Debian.gz begins: $entry"

# Debian's policy, as lintian checks it: any error or warning fails.
command -v lintian >/dev/null || missing lintian lintian
lintian --fail-on error,warning --tag-display-limit 0 --info "$deb" 2>"$out/lintian.err" ||
  fail "lintian finds errors or warnings in $(basename "$deb"): $(cat "$out/lintian.err")"
echo "lintian: no error, no warning"
