#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The quick-start guides as a package build makes them: two renderings of
# one source with one SOURCE_DATE_EPOCH are the same bytes, dated by it in
# UTC whatever the machine's zone (here one east of it).
#
#   guides_test.sh QTX_HELPGEN GUIDE.html
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for n in 1 2; do
  SOURCE_DATE_EPOCH=1700000000 TZ=CET-1 QT_QPA_PLATFORM=offscreen "$1" "$2" "$work/$n.pdf" \
    || fail "qtx-helpgen ended with $?"
done
cmp -s "$work/1.pdf" "$work/2.pdf" || fail "two renderings differ: $(cmp "$work/1.pdf" "$work/2.pdf")"
grep -aq "/CreationDate (D:20231114221320Z)" "$work/1.pdf" \
  || fail "not dated by SOURCE_DATE_EPOCH: $(grep -a /CreationDate "$work/1.pdf")"
echo "the same bytes, dated 2023-11-14 22:13:20"
