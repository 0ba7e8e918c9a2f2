#!/bin/sh
# Runs a fuzzer for a bounded time on a copy of its committed seeds (the run adds files to the copy).
# Usage: run_fuzzer.sh <fuzzer executable> <seconds> <seed folder or file>...
set -eu
fuzzer=$1
seconds=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for seed in "$@"; do
  if [ -d "$seed" ]; then cp -R "$seed/." "$work/"; else cp "$seed" "$work/"; fi
done
# Leaks inside system libraries are theirs (the same list as the sanitizer test run).
LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../.." && pwd)/tools/lsan.supp:print_suppressions=0"
export LSAN_OPTIONS
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" "$work"
