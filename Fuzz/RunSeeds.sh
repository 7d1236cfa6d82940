#!/bin/sh
# Runs a fuzz target once over each of its seeds, which the target writes itself (MUV_FUZZ_WRITE_SEEDS):
# the test tree's check that every target builds and takes its own seeds without a finding.
#   Fuzz/RunSeeds.sh TARGET SEEDS_FOLDER
set -eu
binary="$1" seeds="$2"
rm -rf "$seeds"
mkdir -p "$seeds"
MUV_FUZZ_WRITE_SEEDS="$seeds" "$binary" -runs=0 >"$seeds.log" 2>&1 || { cat "$seeds.log"; exit 1; }
set -- "$seeds"/*
[ -e "$1" ] || { echo "RunSeeds: $binary wrote no seeds" >&2; exit 1; }
exec "$binary" "$@"
