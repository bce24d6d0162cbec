#!/bin/sh
# Captures what sekinfo says, as text and as JSON, with its exit status, about every image of the
# disk image corpus and every fuzz seed, so that two builds can be compared byte for byte:
#   capture.sh SEKINFO OUTPUT_FOLDER        then  diff -r BEFORE AFTER
# The files are described by the names they are given here (relative to the project root), so the
# outputs of two checkouts compare equal.
set -eu
sekinfo=$(realpath "$1")
mkdir -p "$2"
out=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=${SEK_DSK_CORPUS:-$root/../shared/dsk-corpus/images}
cd "$root"
capture() {  # capture NAME FILE
    name=$1 file=$2
    set +e
    "$sekinfo" "$file" >"$out/$name.txt" 2>"$out/$name.txt.err"
    echo $? >"$out/$name.txt.status"
    "$sekinfo" --json "$file" >"$out/$name.json" 2>"$out/$name.json.err"
    echo $? >"$out/$name.json.status"
    set -e
}
if [ -d "$corpus" ]; then
    mkdir -p "$out/corpus"
    ln -sfn "$corpus" "$out/.corpus"
    for image in "$corpus"/*; do
        base=$(basename "$image")
        # A fixed relative name, so that the report's file names do not depend on the checkout.
        (cd "$out" && capture "corpus/$base" ".corpus/$base")
    done
else
    echo "capture.sh: no disk image corpus at $corpus; only the fuzz seeds are described" >&2
fi
for seed in fuzz/corpus/*/*; do
    mkdir -p "$out/$(dirname "$seed")"
    capture "$seed" "$seed"
done
echo "$out: $(find "$out" -type f | wc -l) files"
