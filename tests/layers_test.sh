#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The folders are layers: each includes only folders below it, so none
# includes another that includes it back. Lists every include that breaks it.
#
#   tests/layers_test.sh SOURCE_DIR
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
# Bottom first; a folder may include those before it.
layers=(platform widgets settings link access live sim session app cli soak)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
# app and cli are the two front ends: neither includes the other.
rank[cli]=${rank[app]}

bad=0
for folder in "${layers[@]}"; do
  for file in "$top/$folder"/*.cpp "$top/$folder"/*.h; do
    [ -e "$file" ] || continue
    while IFS= read -r included; do
      [ "$included" = "$folder" ] && continue
      [ -n "${rank[$included]+x}" ] || continue
      if [ "${rank[$included]}" -ge "${rank[$folder]}" ]; then
        echo "${file#"$top"/} includes $included/, which is not below $folder/"
        bad=1
      fi
    done < <(sed -n 's|^#include "\([a-z]*\)/.*|\1|p' "$file" | sort -u)
  done
done
[ $bad = 0 ] && echo "every folder includes only folders below it"
exit $bad
