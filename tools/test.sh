#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, again under ASan+UBSan,
# the thread tests under TSan, and the fuzzers for a short bounded time. Starts its own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

tools/install-deps.sh

JOBS=$(nproc)
# Screenshots of the end-to-end tests, and of every wait that ended without what it waited for.
ARTIFACTS="$ROOT/artifacts"
mkdir -p "$ARTIFACTS"
export ORBWELL_ARTIFACTS_DIR="$ARTIFACTS"

# Our own X server on a free display number, stopped on every exit path.
XVFB_PID=""
cleanup() {
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT
DISPLAY_FILE=$(mktemp)
Xvfb -displayfd 5 -screen 0 1280x720x24 -nolisten tcp -noreset 5>"$DISPLAY_FILE" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 1 100); do
  [ -s "$DISPLAY_FILE" ] && break
  sleep 0.1
done
if [ ! -s "$DISPLAY_FILE" ]; then echo "test.sh: Xvfb did not start" >&2; exit 1; fi
export DISPLAY=":$(head -n1 "$DISPLAY_FILE")"
rm -f "$DISPLAY_FILE"
echo "test.sh: Xvfb on $DISPLAY"

# Tests that start windows, X servers or the game tell ctest what they cost (PROCESSORS), so -j "$JOBS"
# never runs more than the machine's processors' worth; sanitizer builds stretch their ceilings.
# Sound tests need no sound card; a test that wants the disk driver sets it itself.
export SDL_AUDIODRIVER=dummy
# Mesa's software renderer; never the indirect or hardware paths.
export LIBGL_ALWAYS_SOFTWARE=1

stage() { echo "== $1 (at $SECONDS s)"; }

build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

stage "normal build"
build build
ctest --test-dir build -j "$JOBS" --output-on-failure

stage "ASan+UBSan build"
build build-asan -DORBWELL_SANITIZE=address -DORBWELL_BUILD_BENCH=OFF
SWRAST=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n1 || true)
ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=1:abort_on_error=0" \
LSAN_OPTIONS="suppressions=$ROOT/tools/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
LD_PRELOAD="$SWRAST" \
  ctest --test-dir build-asan -j "$JOBS" --output-on-failure

stage "TSan build (thread tests)"
build build-tsan -DORBWELL_SANITIZE=thread -DORBWELL_BUILD_BENCH=OFF
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  ctest --test-dir build-tsan -j "$JOBS" --output-on-failure -L thread

stage "fuzzers (bounded)"
build build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORBWELL_BUILD_FUZZ=ON \
  -DORBWELL_BUILD_TESTS=OFF -DORBWELL_BUILD_BENCH=OFF
ctest --test-dir build-fuzz -j "$JOBS" --output-on-failure -L fuzz

echo "test.sh: all tests passed in $SECONDS s"
