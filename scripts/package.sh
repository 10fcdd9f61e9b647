#!/usr/bin/env bash
# Builds the Debian package of the program into build-package/ (an optimised build for /usr).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=build-package
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$dir" -j"$(nproc)" --target zelto zelto_icon_pngs
(cd "$dir" && cpack -G DEB)
ls "$dir"/zelto_*.deb
