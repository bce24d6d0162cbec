# shellcheck shell=bash
# Helpers for the CI scripts, which source it.

apt_updated=0
install_packages() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: $*; run as root or install them" >&2
    return 1
  fi
  if [ "$apt_updated" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    apt_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
}

# Installs the packages of the commands that are missing.
# need_packages command:package ...
need_packages() {
  local pair missing=()
  for pair in "$@"; do
    command -v "${pair%%:*}" >/dev/null 2>&1 || missing+=("${pair#*:}")
  done
  [ "${#missing[@]}" -eq 0 ] || install_packages "${missing[@]}"
}

# A part that cannot run for want of a tool: under continuous integration (CI=true) that fails it;
# run on its own elsewhere, the part is skipped, saying what to install.
# cannot_run what package
cannot_run() {
  if [ "${CI:-}" = true ]; then
    echo "$1 missing (Debian package $2): ${0##*/} cannot run" >&2
    exit 1
  fi
  echo "$1 missing: ${0##*/} skipped; install the Debian package $2"
  exit 0
}

# require_tools command:package ...
require_tools() {
  local pair
  for pair in "$@"; do
    command -v "${pair%%:*}" >/dev/null 2>&1 || cannot_run "${pair%%:*}" "${pair#*:}"
  done
}

# Fails, naming them, when the ctest run whose output is in the file $1 skipped tests; $2 is its
# build folder. The disk image corpus is the one exception: it is not part of the project, and
# the tests that read it skip, saying so, where it is not.
fail_on_skipped_tests() {
  local log=$1 details=$2/Testing/Temporary/LastTest.log number skipped=""
  while read -r number; do
    # The test's own output, in ctest's log of the run.
    if awk -v n="$number" '$0 ~ "^" n "/[0-9]+ Testing: " { inside = 1; next }
                           /^[0-9]+\/[0-9]+ Testing: / { inside = 0 } inside' "$details" | grep -q 'dsk-corpus'; then
      continue
    fi
    skipped+=$(grep -F "Test #$number:" "$log")$'\n'
  done < <(grep -F '***Skipped' "$log" | sed -n 's/.*Test *#\([0-9]*\):.*/\1/p')
  if [ -n "$skipped" ]; then
    echo "tests skipped, though every check must run here:" >&2
    echo "$skipped" >&2
    exit 1
  fi
}

# The clang that fuzzes: clang++-14, else clang++, when it can link a libFuzzer target.
fuzzing_clang() {
  local clangxx probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
  clangxx=$(command -v clang++-14 || command -v clang++ || true)
  [ -n "$clangxx" ] && echo "$probe" | "$clangxx" -fsanitize=fuzzer -x c++ - -o /dev/null 2>/dev/null &&
    echo "$clangxx"
}
