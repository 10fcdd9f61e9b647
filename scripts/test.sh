#!/usr/bin/env bash
# Installs, builds and runs every test under a virtual X server.
# With --sanitize address|thread the suite is built and run under that sanitizer in build-<name>/.
# Further arguments go to ctest, e.g. -R test_app_help to run one test.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
if [ "${1:-}" = "--sanitize" ]; then
  bash scripts/build.sh "$1" "${2:?address or thread}"
  dir="build-$2"
  shift 2
else
  bash scripts/build.sh
fi

# A throw-away home, so no test reads or writes the user's own settings, mpv configuration or data.
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
export HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/config" XDG_DATA_HOME="$sandbox/data" \
       XDG_CACHE_HOME="$sandbox/cache" XDG_RUNTIME_DIR="$sandbox/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=xcb
# Qt starts child processes with vfork semantics: the child shares the test's memory until it runs the
# program, so the thread sanitizer's mark "this is a child after a fork" lands in the test itself and
# would kill it at its next thread. No test forks a child that starts threads without running a program.
export TSAN_OPTIONS="${TSAN_OPTIONS:-second_deadlock_stack=1 die_after_fork=0 suppressions=$PWD/tests/tsan.supp}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}"

xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" --timeout 600 "$@"
