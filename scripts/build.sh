#!/usr/bin/env bash
# Installs what is missing and builds into build/ (or build-<sanitizer>/ with --sanitize address|thread).
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=""
if [ "${1:-}" = "--sanitize" ]; then sanitize="${2:?address or thread}"; fi
bash scripts/install-deps.sh
dir=build${sanitize:+-$sanitize}
cmake -S . -B "$dir" -G Ninja -DZELTO_SANITIZE="$sanitize" >/dev/null
cmake --build "$dir" -j"$(nproc)"
