# shellcheck shell=bash
# Helpers for the CI scripts: install Debian packages only when a command is missing.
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
# need_packages command:package ...
need_packages() {
  local pair missing=()
  for pair in "$@"; do
    command -v "${pair%%:*}" >/dev/null 2>&1 || missing+=("${pair#*:}")
  done
  [ "${#missing[@]}" -eq 0 ] || install_packages "${missing[@]}"
}
