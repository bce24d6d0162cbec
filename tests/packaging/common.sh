# shellcheck shell=bash
# Shared by the packaging checks, which source it.

fail() { echo "$*" >&2; exit 1; }

# A tool the check needs is missing: under continuous integration (CI=true) the check fails,
# since it cannot run; elsewhere it skips (status 77), saying what to install.
# missing tool package
missing() {
  [ "${CI:-}" != true ] || fail "$1 missing (Debian package $2): the check cannot run"
  echo "$1 missing: skipped; install the Debian package $2"
  exit 77
}
