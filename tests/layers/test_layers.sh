#!/usr/bin/env bash
# Layers include only downwards: a source may include its own folder and the folders listed for it.
# The engine uses no Qt at all. Usage: test_layers.sh SOURCE-DIR
set -euo pipefail
cd "$1"
declare -A allowed=(
  [player]="player"
  [settings]="settings"
  [widgets]="widgets"
  [windows]="windows settings widgets player"
  [catalogue]="catalogue settings widgets windows player"
)
failed=0
for folder in "${!allowed[@]}"; do
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^#include "([a-z]+)\/.*/\1/' <<<"$text")
    if ! grep -qw -- "$target" <<<"${allowed[$folder]}"; then
      echo "$file:$line: $folder/ may not include $target/: $text"
      failed=1
    fi
  done < <(grep -rnE '^#include "[a-z]+/' "$folder" --include='*.h' --include='*.cpp' || true)
done
if grep -rnE '^#include <Q' player --include='*.h' --include='*.cpp'; then
  echo "the engine (player/) uses no Qt"
  failed=1
fi
[ "$failed" -eq 0 ] && echo "layers: every include points downwards"
exit "$failed"
