#!/usr/bin/env bash
# The Windows programs: cross-compiled with mingw-w64, checked to need no DLL beyond Windows' own,
# then put through the same command-line tests as the Linux programs, run under Wine.
set -euo pipefail
source .ci/lib.sh

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
# Without its preloader, Wine now and then fails to start a program ("failed to map the shared
# user data", status 1): the system's loader has already put something where Windows needs it.
require_tools x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix \
  x86_64-w64-mingw32-objdump:binutils-mingw-w64-x86-64 \
  "$wine:wine64" "$wineserver:wine64" /usr/lib/wine/wine64-preloader:wine64-preloader

rm -rf build-windows build-wine
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
cmake --build build-windows -j2

windows_programs=(build-windows/sekpack/sekpack.exe build-windows/sekpeel/sekpeel.exe
                  build-windows/sekinfo/sekinfo.exe build-windows/tests/hold_file.exe)
for program in "${windows_programs[@]}"; do
  # Everything else (the C++ runtime, libgcc, winpthread, sekinfo's libgcrypt) must be linked in;
  # libgcrypt calls into Windows' own advapi32, user32 and ws2_32.
  others=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ { print tolower($3) }' |
           grep -vx -e kernel32.dll -e msvcrt.dll -e advapi32.dll -e user32.dll -e ws2_32.dll || true)
  if [ -n "$others" ]; then
    echo "$program needs DLLs that Windows does not bring: $others" >&2
    exit 1
  fi
done

# Wine's first start creates its prefix, which takes a while: once, here, in a folder of its own.
# A persistent wineserver spares each of the many short runs its start-up.
export WINEPREFIX
WINEPREFIX=$(mktemp -d)
export WINEDEBUG=-all
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
"$wineserver" -p
"$wine" wineboot --init >/dev/null 2>&1

# The tests are Linux programs that run the programs under test; here they run the Windows ones
# under Wine (and compare them with this build's own Linux programs). Only the command-line tests
# (label cli) take part: the unit and interoperability tests check Linux code and tools only.
# None of those needs leaving out: /dev/full, hard and symbolic links of the Linux file system
# behave as on Linux under Wine, whose drive Z: is the Linux root.
cmake -S . -B build-wine \
  -DSEK_TEST_SEKPACK="$PWD/build-windows/sekpack/sekpack.exe" \
  -DSEK_TEST_SEKPEEL="$PWD/build-windows/sekpeel/sekpeel.exe" \
  -DSEK_TEST_FILE_HOLDER="$PWD/build-windows/tests/hold_file.exe" \
  -DSEK_TEST_RUNNER="$wine"
cmake --build build-wine -j2 --target sekpack_cli_tests sekpeel_cli_tests round_trip_tests file_fault_tests file_sharing_tests \
  cross_build_tests existing_target_tests
ctest --test-dir build-wine -L cli --output-on-failure --no-tests=error -j2 | tee build-wine/ctest.log
# The cases that compare with the Linux programs and hold files open skip only when the programs
# under test are this build's own: a skip here means the settings above never reached the tests.
fail_on_skipped_tests build-wine/ctest.log build-wine
