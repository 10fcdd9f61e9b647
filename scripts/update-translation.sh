#!/usr/bin/env bash
# Brings the English translation's list of texts up to date with the sources: new texts are added
# without a translation (fill them in with Qt Linguist, `linguist translations/zelto_en.ts`, or in the
# file itself), texts gone from the sources are dropped. With an argument, writes that .ts instead.
# LUPDATE names another lupdate than Debian's.
set -euo pipefail
cd "$(dirname "$0")/.."
ts=${1:-translations/zelto_en.ts}
# The program's own folders; tests and benchmarks show the user nothing. No line numbers are kept,
# so a change elsewhere in a file leaves the .ts alone.
"${LUPDATE:-/usr/lib/qt6/bin/lupdate}" -silent -I . -locations none -no-obsolete -source-language bg_BG \
  -target-language en app catalogue live mainwindow onvif player settings widgets windows -ts "$ts"
