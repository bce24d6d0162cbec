#!/usr/bin/env bash
# Wall time and peak memory of sekpack and sekpeel beside `cp` of the same RAW file (the floor)
# and beside libdsk's dsktrans doing the same conversion, on the largest image (102 tracks,
# 2 sides, 29 x 1024) and on an 80-track two-sided 9 x 512 disk; peak memory on the smallest
# (20 tracks, 1 side, 5 x 128) and the largest image. A new target is timed against cp to a new
# file; an existing one, which the programs replace only once the new image is on the disk,
# against cp over an existing file followed by `sync FILE` (run through sh, whose own start,
# timed apart, is taken off).
#
#   bench/compare.sh [build-folder]        (default: build; or set SEKPACK and SEKPEEL)
#
# A shared machine drifts: every round times all commands of an image in turn (hyperfine, the
# median of BENCH_RUNS runs each), and the figures are medians over BENCH_ROUNDS rounds of those
# medians and of the ratios within each round. Tools: hyperfine, GNU time, setarch, dsktrans
# (libdsk-utils), awk.
set -euo pipefail

build=${1:-build}
sekpack=$(realpath "${SEKPACK:-$build/sekpack/sekpack}")
sekpeel=$(realpath "${SEKPEEL:-$build/sekpeel/sekpeel}")
rounds=${BENCH_ROUNDS:-41}
runs=${BENCH_RUNS:-3}

for tool in hyperfine /usr/bin/time setarch dsktrans awk "$sekpack" "$sekpeel"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (packages hyperfine, time, util-linux, libdsk-utils; build first)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/sekbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# libdsk has no name for the largest geometry; it reads one from the home folder. libdsk takes a
# track that holds more than a double-density track can for high density.
mkdir home
cat >home/.libdskrc <<'EOF'
[largest]
description = 102 tracks, 2 sides, 29 x 1024
sides = alt
cylinders = 102
heads = 2
sectors = 29
secbase = 1
secsize = 1024
datarate = HD
EOF
export HOME=$work/home

# name  libdsk format  sekpack geometry  RAW bytes
images=(
  "largest largest -t102 -s29 -l3 $((102 * 2 * 29 * 1024))"
  "d80x2x9 pcw720 -t80 -s9 -l2 $((80 * 2 * 9 * 512))"
)
for image in "${images[@]}"; do
  read -r name format t s l bytes <<<"$image"
  head -c "$bytes" /dev/urandom >"$name.raw"
  "$sekpack" "$t" "$s" "$l" "$name.raw" "$name.dsk" >/dev/null
  "$sekpack" --standard "$t" "$s" "$l" "$name.raw" "$name.std.dsk" >/dev/null
done
head -c $((20 * 5 * 128)) /dev/urandom >smallest.raw
"$sekpack" -o -t20 -s5 -l0 smallest.raw smallest.dsk >/dev/null
# Reading a file the system is still writing back is slower: every command reads clean files.
sync ./*.raw ./*.dsk

echo "file system of $work: $(df --output=fstype . | tail -1); $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "sekpack: $sekpack"
echo "sekpeel: $sekpeel"
echo "$rounds rounds of $runs runs per command"

: >times.tsv  # image, round, command, median seconds
for ((round = 1; round <= rounds; ++round)); do
  for image in "${images[@]}"; do
    read -r name format t s l bytes <<<"$image"
    hyperfine -N --style none --warmup 1 --runs "$runs" --prepare "rm -f out" --export-csv round.csv \
      -n cp "cp $name.raw out" \
      -n sekpack "$sekpack $t $s $l $name.raw out" \
      -n dsktrans_pack "dsktrans -itype raw -format $format -otype edsk $name.raw out" \
      -n sekpeel "$sekpeel $name.dsk out" \
      -n sekpeel_standard "$sekpeel --standard $name.std.dsk out" \
      -n dsktrans_peel "dsktrans -itype edsk -format $format -otype raw $name.dsk out" \
      >/dev/null 2>hyperfine.log || { cat hyperfine.log >&2; exit 1; }
    awk -F, -v image="$name" -v round="$round" 'NR > 1 { print image "\t" round "\t" $1 "\t" $4 }' round.csv >>times.tsv
    # Over an existing target of the RAW file's size, already on the disk.
    hyperfine -N --style none --warmup 1 --runs "$runs" --prepare "sh -c 'cp $name.raw out && sync out'" \
      --export-csv round.csv \
      -n sh "sh -c :" \
      -n cp_sync "sh -c 'cp $name.raw out && sync out'" \
      -n sekpack_existing "$sekpack $t $s $l $name.raw out" \
      -n sekpeel_existing "$sekpeel $name.dsk out" \
      >/dev/null 2>hyperfine.log || { cat hyperfine.log >&2; exit 1; }
    awk -F, -v image="$name" -v round="$round" 'NR > 1 { print image "\t" round "\t" $1 "\t" $4 }' round.csv >>times.tsv
  done
  printf '.'
done
echo

# Peak memory in KiB. Where the system places the C library varies from run to run, and with it
# a few hundred KiB of what is mapped in; setarch -R keeps the places fixed. The small and the
# large image take turns, and each figure is the median of its runs.
peak_kib() {
  rm -f out
  setarch "$(uname -m)" -R /usr/bin/time -f '%M' -o rss.txt "$@" >/dev/null
  cat rss.txt
}
median_of() { sort -n | awk '{ value[NR] = $1 } END { print value[int((NR + 1) / 2)] }'; }
: >rss.tsv
for _ in 1 2 3 4 5; do
  echo "pack_small $(peak_kib "$sekpack" -o -t20 -s5 -l0 smallest.raw out)" >>rss.tsv
  echo "pack_large $(peak_kib "$sekpack" -t102 -s29 -l3 largest.raw out)" >>rss.tsv
  echo "peel_small $(peak_kib "$sekpeel" smallest.dsk out)" >>rss.tsv
  echo "peel_large $(peak_kib "$sekpeel" largest.dsk out)" >>rss.tsv
  echo "peel_standard_large $(peak_kib "$sekpeel" --standard largest.std.dsk out)" >>rss.tsv
done
median_rss() { awk -v wanted="$1" '$1 == wanted { print $2 }' rss.tsv | median_of; }
pack_small=$(median_rss pack_small)
pack_large=$(median_rss pack_large)
peel_small=$(median_rss peel_small)
peel_large=$(median_rss peel_large)
peel_standard_large=$(median_rss peel_standard_large)

awk -F'\t' -v pack_small="$pack_small" -v pack_large="$pack_large" \
    -v peel_small="$peel_small" -v peel_large="$peel_large" -v peel_standard_large="$peel_standard_large" '
function median(list,    values, n, i, j, swap) {
  n = split(list, values, " ")
  for (i = 2; i <= n; ++i) {
    for (j = i; j > 1 && values[j - 1] + 0 > values[j] + 0; --j) {
      swap = values[j]; values[j] = values[j - 1]; values[j - 1] = swap
    }
  }
  return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
}
{ time[$1, $2, $3] = $4; images[$1] = 1; rounds[$2] = 1 }
END {
  split("sekpack dsktrans_pack sekpeel dsktrans_peel", programs, " ")
  order[1] = "largest"; order[2] = "d80x2x9"
  label["largest"] = "102 x 2 x 29 x 1024 (5.8 MiB)"; label["d80x2x9"] = "80 x 2 x 9 x 512 (720 KiB)"
  print ""
  print "Wall time: medians; ratios to cp of the same RAW file, and dsktrans over ours"
  print ""
  print "| image | cp | sekpack | dsktrans RAW to DSK | sekpeel | dsktrans DSK to RAW | dsktrans / sekpack | dsktrans / sekpeel |"
  print "|---|---|---|---|---|---|---|---|"
  missed = 0
  for (k = 1; k <= 2; ++k) {
    image = order[k]
    cps = ""; delete toCp; packVs = ""; peelVs = ""
    for (round in rounds) {
      cps = cps " " time[image, round, "cp"]
      for (p = 1; p <= 4; ++p) toCp[programs[p]] = toCp[programs[p]] " " time[image, round, programs[p]] / time[image, round, "cp"]
      packVs = packVs " " time[image, round, "dsktrans_pack"] / time[image, round, "sekpack"]
      peelVs = peelVs " " time[image, round, "dsktrans_peel"] / time[image, round, "sekpeel"]
    }
    standardVs = ""
    for (round in rounds) standardVs = standardVs " " time[image, round, "sekpeel_standard"] / time[image, round, "sekpeel"]
    standard[image] = median(standardVs)
    existingPack = ""; existingPeel = ""; syncs = ""
    for (round in rounds) {
      floor = time[image, round, "cp_sync"] - time[image, round, "sh"]
      syncs = syncs " " floor
      existingPack = existingPack " " time[image, round, "sekpack_existing"] / floor
      existingPeel = existingPeel " " time[image, round, "sekpeel_existing"] / floor
    }
    cpSync[image] = median(syncs)
    ratio[image, "sekpack_existing"] = median(existingPack); ratio[image, "sekpeel_existing"] = median(existingPeel)
    for (p = 1; p <= 4; ++p) ratio[image, programs[p]] = median(toCp[programs[p]])
    versus[image, "pack"] = median(packVs); versus[image, "peel"] = median(peelVs)
    printf "| %s | %.2f ms | %.2f x | %.2f x | %.2f x | %.2f x | %.1f | %.1f |\n", label[image], median(cps) * 1000,
      ratio[image, "sekpack"], ratio[image, "dsktrans_pack"], ratio[image, "sekpeel"], ratio[image, "dsktrans_peel"],
      versus[image, "pack"], versus[image, "peel"]
  }
  print ""
  print "Over an existing target: ratios to cp over an existing file followed by sync FILE"
  print ""
  print "| image | cp, sync | sekpack | sekpeel |"
  print "|---|---|---|---|"
  for (k = 1; k <= 2; ++k) {
    image = order[k]
    printf "| %s | %.2f ms | %.2f x | %.2f x |\n", label[image], cpSync[image] * 1000,
      ratio[image, "sekpack_existing"], ratio[image, "sekpeel_existing"]
  }
  print ""
  print "sekpeel --standard on the standard image of the same disk, over sekpeel on the Extended one"
  print ""
  for (k = 1; k <= 2; ++k) printf "| %s | %.2f x |\n", label[order[k]], standard[order[k]]
  print ""
  print "Peak memory (maximum resident set, KiB)"
  print ""
  print "| program | 20 x 1 x 5 x 128 | 102 x 2 x 29 x 1024 | difference |"
  print "|---|---|---|---|"
  printf "| sekpack | %d | %d | %d |\n", pack_small, pack_large, pack_large - pack_small
  printf "| sekpeel | %d | %d | %d |\n", peel_small, peel_large, peel_large - peel_small
  printf "| sekpeel --standard | | %d | |\n", peel_standard_large
  print ""
  check("sekpack within 1.05 x of cp on the largest image, new target", ratio["largest", "sekpack"] <= 1.05)
  check("sekpeel within 1.05 x of cp on the largest image, new target", ratio["largest", "sekpeel"] <= 1.05)
  check("sekpack within 1.05 x of cp and sync on the largest image, existing target", ratio["largest", "sekpack_existing"] <= 1.05)
  check("sekpeel within 1.05 x of cp and sync on the largest image, existing target", ratio["largest", "sekpeel_existing"] <= 1.05)
  for (k = 1; k <= 2; ++k) {
    check("sekpack faster than dsktrans, " label[order[k]], versus[order[k], "pack"] > 1)
    check("sekpeel faster than dsktrans, " label[order[k]], versus[order[k], "peel"] > 1)
  }
  check("sekpeel --standard as fast as sekpeel on the largest image (within 1.05 x)", standard["largest"] <= 1.05)
  check("sekpeel --standard peak memory that of sekpeel (within 100 KiB)", peel_standard_large - peel_large <= 100)
  check("sekpack peak memory the same for smallest and largest (within 100 KiB)", pack_large - pack_small <= 100 && pack_small - pack_large <= 100)
  check("sekpeel peak memory the same for smallest and largest (within 100 KiB)", peel_large - peel_small <= 100 && peel_small - peel_large <= 100)
  exit missed ? 1 : 0
}
function check(what, met) {
  printf "%s: %s\n", met ? "met   " : "MISSED", what
  if (!met) missed = 1
}' times.tsv
