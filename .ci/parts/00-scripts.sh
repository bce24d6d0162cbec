#!/usr/bin/env bash
# Every shell script of the project is clean under shellcheck at warning level.
set -euo pipefail
source .ci/lib.sh
require_tools shellcheck:shellcheck git:git
mapfile -t scripts < <(git ls-files '*.sh' .ci/run)
shellcheck -S warning "${scripts[@]}"
echo "${#scripts[@]} scripts clean under shellcheck -S warning"
