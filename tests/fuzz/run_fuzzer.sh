#!/bin/sh
# Runs a fuzzer for a bounded time on a copy of its committed seeds (the run adds files to the copy).
# Usage: run_fuzzer.sh <fuzzer executable> <seconds> <seed folder or file | -libFuzzer_flag=value>...
set -eu
fuzzer=$1
seconds=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags=""
for seed in "$@"; do
  case $seed in
    -*) flags="$flags $seed" ;;
    *) if [ -d "$seed" ]; then cp -R "$seed/." "$work/"; else cp "$seed" "$work/"; fi ;;
  esac
done
# Leaks inside system libraries are theirs (the same list as the sanitizer test run).
LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../.." && pwd)/tools/lsan.supp:print_suppressions=0"
export LSAN_OPTIONS
# shellcheck disable=SC2086 # the flags are separate words
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" $flags "$work"
