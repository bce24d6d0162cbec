#!/usr/bin/env bash
# The interoperability tests convert images with libdsk's tools and cpmtools. Installed before the
# test run, they make those tests run: a build that finds the tools fails, never skips, a case
# whose tool is gone.
set -euo pipefail
source .ci/lib.sh
need_packages dsktrans:libdsk-utils dskform:libdsk-utils dskid:libdsk-utils dskscan:libdsk-utils \
  mkfs.cpm:cpmtools cpmcp:cpmtools cpmls:cpmtools
