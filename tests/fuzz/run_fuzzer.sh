#!/bin/sh
# Runs a fuzzer for a bounded time on a copy of its committed corpus (the run adds files to the copy).
# Usage: run_fuzzer.sh <fuzzer executable> <corpus folder> <seconds>
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$2/." "$work/"
"$1" -max_total_time="$3" -print_final_stats=1 -artifact_prefix="$work/" "$work"
