#!/usr/bin/env bash
# Layers include only downwards: a source may include headers of its own folder and of the folders
# listed for it, never of a layer above. The engine uses no Qt at all.
# From the bottom: engine → settings → catalogue core (and the ONVIF client beside it) → live connection logic → shared widgets →
# dialogs, help window, capture window → catalogue windows → main window → program (its start-up, app/startup/, sits just above the shared widgets).
# Usage: test_layers.sh SOURCE-DIR
set -euo pipefail
cd "$1"
declare -A allowed=(
  [player]="player"
  [settings]="settings"
  [catalogue]="catalogue settings"
  [onvif]="onvif catalogue settings"
  [live]="live settings player"
  [widgets]="widgets live settings player"
  [windows]="windows widgets settings"
  [windows/help]="windows/help widgets settings"
  [windows/capture]="windows/capture widgets settings"
  [catalogue/ui]="catalogue/ui onvif catalogue widgets windows settings player live"
  [mainwindow]="mainwindow catalogue/ui windows windows/help windows/capture onvif catalogue widgets live settings player"
  [app/startup]="app/startup widgets live settings player"
  [app]="app app/startup mainwindow catalogue/ui windows windows/help windows/capture onvif catalogue widgets live settings player"
)
# The folder a path belongs to: the longest listed folder it lies in.
folder_of() {
  local path=$1 best=""
  for folder in "${!allowed[@]}"; do
    if [[ $path == "$folder"/* && ${#folder} -gt ${#best} ]]; then best=$folder; fi
  done
  echo "$best"
}
failed=0
while IFS=: read -r file line text; do
  own=$(folder_of "$file")
  header=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$text")
  target=$(folder_of "$header")
  [ -z "$own" ] || [ -z "$target" ] && continue
  if ! grep -qE "(^| )$target( |$)" <<<"${allowed[$own]}"; then
    echo "$file:$line: $own/ may not include $target/: $text"
    failed=1
  fi
done < <(grep -rnE '^#include "[a-z]+/' player settings catalogue onvif live widgets windows mainwindow app \
           --include='*.h' --include='*.cpp')
if grep -rnE '^#include <Q' player --include='*.h' --include='*.cpp'; then
  echo "the engine (player/) uses no Qt"
  failed=1
fi
[ "$failed" -eq 0 ] && echo "layers: every include points downwards"
exit "$failed"
