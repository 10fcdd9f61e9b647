#!/usr/bin/env bash
# Installs what is missing and builds into build/ (or build-<sanitizer>/ with --sanitize address|thread).
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=""
if [ "${1:-}" = "--sanitize" ]; then sanitize="${2:?address or thread}"; fi
bash scripts/install-deps.sh
dir=build${sanitize:+-$sanitize}
# CI sets ZELTO_WARNINGS_AS_ERRORS=ON: a warning in our own code stops its build.
cmake -S . -B "$dir" -G Ninja -DZELTO_SANITIZE="$sanitize" \
  -DZELTO_WARNINGS_AS_ERRORS="${ZELTO_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
