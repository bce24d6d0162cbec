#!/usr/bin/env bash
# Writes the seed corpus of the three fuzz targets into fuzz/corpus/: small valid images of
# several geometries made by the built sekpack, truncated and corrupted ones, and typical
# command lines. Usage: fuzz/make_seeds.sh path/to/sekpack
set -euo pipefail
sekpack=$(realpath "$1")
corpus="$(dirname "$0")/corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

hex=()
for ((v = 0; v < 256; v++)); do hex[v]=$(printf '\\x%02x' "$v"); done

# count bytes of a pattern that differs in every 256-byte stretch
pattern() {
  local count=$1 salt=$2 i chunk=""
  for ((i = 0; i < count; i++)); do
    chunk+=${hex[(i * 7 + (i / 256) * 31 + salt) & 255]}
    if (((i + 1) % 256 == 0)); then printf "$chunk"; chunk=""; fi
  done
  printf "$chunk"
}
bytes() { local b out=""; for b in "$@"; do out+=${hex[b & 255]}; done; printf "$out"; }
zeros() { local i; for ((i = 0; i < $1; i++)); do printf '\0'; done; }
# poke file offset byte
poke() { bytes "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# An image with only the first `tracks` tracks of a sekpack image of 20: name tracks sides options
image() {
  local name=$1 tracks=$2 sides=$3 blocks
  shift 3
  pattern 300000 "$tracks" > "$work/in.raw"
  # one RAW image for every geometry: sekpack's word on the bytes it leaves out is no news
  "$sekpack" "$@" -t20 "$work/in.raw" "$work/full.dsk" > /dev/null 2>&1
  blocks=$((tracks * sides))
  local length=$((256 + blocks * 256 * $(od -An -tu1 -j52 -N1 "$work/full.dsk")))
  head -c "$length" "$work/full.dsk" > "$work/$name.dsk"
  poke "$work/$name.dsk" 48 "$tracks"
}

image one-sided-5x256 2 1 -o -s5 -l1
image two-sided-9x512 1 2 -s9 -l2
image odd-128 3 1 -o -s7 -l0
image sectors-1024 1 1 -o -s5 -l3
image twenty-nine-128 1 1 -o -s29 -l0
image interleaved 2 2 -e -s6 -l1 -k1 -q1,3,5,2,4,6 -w6,5,4,3,2,1

cp "$work/one-sided-5x256.dsk" "$work/short-disk-info.dsk"; truncate -s 100 "$work/short-disk-info.dsk"
cp "$work/one-sided-5x256.dsk" "$work/short-track-info.dsk"; truncate -s $((256 + 6 * 256 + 40)) "$work/short-track-info.dsk"
cp "$work/one-sided-5x256.dsk" "$work/short-sector.dsk"; truncate -s $((256 + 6 * 256 + 256 + 300)) "$work/short-sector.dsk"
cp "$work/two-sided-9x512.dsk" "$work/bad-track-magic.dsk"; poke "$work/bad-track-magic.dsk" $((256 + 19 * 256 + 3)) 120
cp "$work/odd-128.dsk" "$work/thirty-sectors.dsk"; poke "$work/thirty-sectors.dsk" $((256 + 0x15)) 30
cp "$work/one-sided-5x256.dsk" "$work/unformatted.dsk"; poke "$work/unformatted.dsk" 52 0
cp "$work/one-sided-5x256.dsk" "$work/size-code-zero.dsk"; poke "$work/size-code-zero.dsk" $((256 + 0x14)) 0
cp "$work/two-sided-9x512.dsk" "$work/too-many-tracks.dsk"; poke "$work/too-many-tracks.dsk" 48 103
# sectors read at 512 bytes that were written at 256: they overrun the block the table gives
cp "$work/one-sided-5x256.dsk" "$work/misfit-size-code.dsk"; poke "$work/misfit-size-code.dsk" $((256 + 0x14)) 2
# the last track's table entry one short of its sectors
cp "$work/one-sided-5x256.dsk" "$work/misfit-last-entry.dsk"; poke "$work/misfit-last-entry.dsk" 53 5
# both tracks numbered from 0xC1, as on a CPC data disk
cp "$work/one-sided-5x256.dsk" "$work/cpc-numbered.dsk"
for track_at in 256 $((256 + 6 * 256)); do
  for ((j = 0; j < 5; j++)); do poke "$work/cpc-numbered.dsk" $((track_at + 0x18 + j * 8 + 2)) $((0xC1 + j)); done
done

# sekpeel_image: list kind, length, -k given, keep count, 29 list bytes, then the image.
mkdir -p "$corpus/sekpeel_image"
no_list() { bytes 0 0 0 0; zeros 29; }
for dsk in "$work"/*.dsk; do
  [ "$(basename "$dsk")" = full.dsk ] && continue
  { no_list; cat "$dsk"; } > "$corpus/sekpeel_image/$(basename "$dsk" .dsk)"
done
{ bytes 1 5 1 1 5 4 3 2 1; zeros 24; cat "$work/one-sided-5x256.dsk"; } > "$corpus/sekpeel_image/reversed-keep-1"
{ bytes 2 6 0 0 1 2 3 4 5 6; zeros 23; cat "$work/interleaved.dsk"; } > "$corpus/sekpeel_image/typed-list"
{ bytes 2 4 0 0 1 2 3 4; zeros 25; cat "$work/one-sided-5x256.dsk"; } > "$corpus/sekpeel_image/list-too-short"
{ bytes 1 5 0 0 5 4 3 2 1; zeros 24; cat "$work/cpc-numbered.dsk"; } > "$corpus/sekpeel_image/cpc-numbered-reversed"
# Standard images, read with --standard (the flag byte's bit 1) and refused without it.
pattern 2560 11 > "$work/standard.raw"
"$sekpack" --standard -o -t20 -s5 -l0 -q5,4,3,2,1 "$work/standard.raw" "$work/standard.dsk" > /dev/null
{ bytes 0 0 2 0; zeros 29; cat "$work/standard.dsk"; } > "$corpus/sekpeel_image/standard"
{ bytes 1 5 3 2 1 2 3 4 5; zeros 24; cat "$work/standard.dsk"; } > "$corpus/sekpeel_image/standard-listed-keep-2"
{ no_list; cat "$work/standard.dsk"; } > "$corpus/sekpeel_image/standard-without-option"

# sekinfo_image: the images alone, a whole one that sekpack makes again from its RAW image, and a
# standard DSK header.
mkdir -p "$corpus/sekinfo_image"
for dsk in "$work"/*.dsk; do
  [ "$(basename "$dsk")" = full.dsk ] && continue
  cp "$dsk" "$corpus/sekinfo_image/$(basename "$dsk" .dsk)"
done
pattern 2560 9 > "$work/small.raw"
"$sekpack" -o -t20 -s5 -l0 -q5,4,3,2,1 -g2A "$work/small.raw" "$corpus/sekinfo_image/remade-20x5x128" > /dev/null
{ printf 'MV - CPCEMU Disk-File\r\nDisk-Info\r\n'; head -c 700 "$work/small.raw"; } > "$corpus/sekinfo_image/standard-dsk"
cp "$work/standard.dsk" "$corpus/sekinfo_image/standard-remade-20x5x128"
# The first three tracks of a CPC data disk with a CP/M directory: a file with an AMSDOS header,
# a file that shares its block, a deleted file; the rest formatted (E5).
entry() { local user=$1 name=$2 records=$3; shift 3; bytes "$user"; printf '%s' "$name"; bytes 0 0 0 "$records"; bytes "$@"; zeros $((16 - $#)); }
{
  entry 0 'GAME    BIN' 8 2; entry 0 'SHARE   BIN' 16 2 3; entry 229 'OLD     TXT' 8 4
  for ((i = 0; i < 2048 - 96; i++)); do printf '\xe5'; done
  header=(0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2 0 0 0 64 0 0 0 64)
  sum=0; for b in "${header[@]}"; do sum=$((sum + b)); done
  bytes "${header[@]}"; zeros $((0x43 - ${#header[@]})); bytes $((sum & 255)) $((sum >> 8))
  for ((i = 0; i < 20 * 9 * 512 - 2048 - 0x45; i++)); do printf '\xe5'; done
} > "$work/cpm.raw"
"$sekpack" -o -t20 -s9 -l2 -bC1 "$work/cpm.raw" "$work/cpm.dsk" > /dev/null
head -c $((256 + 3 * 4864)) "$work/cpm.dsk" > "$corpus/sekinfo_image/cpm-directory"
poke "$corpus/sekinfo_image/cpm-directory" 48 3

# sekpack_convert: layout, tracks, sectors, size code, given, keep, filler, GAP 3, RAW length,
# four lists (kind and 29 bytes each), then the RAW image's bytes.
mkdir -p "$corpus/sekpack_convert"
natural_list() { bytes 0 {1..29}; }
typed_list() { local n=$#; bytes $((n * 2 + 1)) "$@"; zeros $((29 - n)); }
four_natural() { natural_list; natural_list; natural_list; natural_list; }
{ bytes 3 0 0 1 0 0 0 0 0; four_natural; pattern 3000 1; } > "$corpus/sekpack_convert/defaults"
{ bytes 1 1 4 2 7 2 0x3c 0x2a 0xf7; four_natural; pattern 5000 2; } > "$corpus/sekpack_convert/continuous-keep-filler"
{ bytes 2 2 2 0 0x79 3 0 0 0xc0; typed_list 1 3 5 7 2 4 6; typed_list 7 6 5 4 3 2 1; typed_list 2 1 3 4 5 6 7; natural_list; pattern 2000 3; } > "$corpus/sekpack_convert/one-sided-lists"
{ bytes 0 1 1 1 0x7a 1 0 0 0xf7; typed_list 5 3 1 6 4 2; typed_list 2 4 6 1 3 5; typed_list 1 2 3 4 5 6; typed_list 6 5 4 3 2 1; pattern 100 5; } > "$corpus/sekpack_convert/two-sided-lists-whole-raw"
{ bytes 0 3 0 3 0xf8 0 0 0 0; typed_list 1 2 3 4; typed_list 5 4 3 2 1; typed_list 1 1 2 3 4; typed_list 5 4 3 2 0; pattern 600 4; } > "$corpus/sekpack_convert/bad-lists"
{ bytes 0 0xe2 24 3 1 205 0 0 0; four_natural; } > "$corpus/sekpack_convert/largest-refused-keep"
{ bytes 3 0 0 1 0 0 0 0 0; four_natural; printf 'MV - CPCEMU Disk-File\r\nDisk-Info\r\n'; pattern 300 6; } > "$corpus/sekpack_convert/dsk-source"
# --standard (the top bit of the options given): an odd number of 128-byte sectors, padded; two
# sides with lists; a RAW image a little longer than the disk.
{ bytes 2 0 2 0 0x82 0 0 0 0xf7; four_natural; pattern 700 7; } > "$corpus/sekpack_convert/standard-odd-128"
{ bytes 0 1 1 1 0x9b 2 0 0x2a 0xf7; typed_list 5 3 1 6 4 2; typed_list 2 4 6 1 3 5; natural_list; natural_list; pattern 900 8; } > "$corpus/sekpack_convert/standard-two-sided-lists"
{ bytes 2 0 4 2 0x80 0 0 0 0xff; four_natural; pattern 1000 9; } > "$corpus/sekpack_convert/standard-raw-past-disk"

# command_line: the program (0 sekpack, 1 sekpeel), then arguments ended by zero bytes; a file
# name stands for the r(aw), d(sk), f(older), m(issing) or n(ew) file by its first letter.
mkdir -p "$corpus/command_line"
line() {
  local name=$1 program=$2
  shift 2
  { bytes "$program"; [ "$#" -eq 0 ] || printf '%s\0' "$@"; } > "$corpus/command_line/$name"
}
line pack-plain 0 -t20 -s9 -l2 r n
line pack-lists 0 -E -t21 -s5 -l1 -q5,4,3,2,1 -w1,3,5,2,4 -r2,1,3,4,5 -x5,1,2,3,4 -k3 -f0x00 -g+A d n
line pack-bad-value 0 -t80x -s9 -l2 d n
line pack-missing 0 -s9 -l2 d
line pack-same-file 0 -t20 -s5 -l0 d d
line pack-usage 0
line pack-first-sector 0 -o -t40 -s9 -l2 -bC1 -q1,6,2,7,3,8,4,9,5 r n
line pack-first-sector-too-high 0 -t20 -s9 -l2 -bF8 r n
line pack-format 0 --format=cpcdata -t21 -g4E r n
line pack-format-unknown 0 --format=cpc r n
line pack-format-list 0 --format=list
line pack-standard 0 r n -o -t20 -s7 -l0 --standard
line pack-help 0 -t20 --help r
line pack-dsk-source 0 -t20 -s5 -l1 d r
line peel-usage 1
line peel-plain 1 d n
line peel-list 1 -q1,2,3,4,5 -K1 d n
line peel-bad-list 1 "-q1, +2,3x,4,6" d n
line peel-folder 1 d f
line peel-third-name 1 d n m
line peel-standard 1 --standard d n
line peel-help 1 d --help n
line peel-raw-source 1 r n
line peel-long-option-refused 1 --standards d n
