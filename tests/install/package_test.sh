#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package of a build (cmake/make-deb) and checks it as a
# Debian maintainer and a desktop would: what it holds and depends on, its
# manual pages, changelog and copyright file, lintian (no error, no
# warning), the desktop entry, AppStream data and MIME type as validated
# from the package, and that making it again gives the same bytes. With
# --hardened (scripts/package: the package as it is shipped) also that
# Debian's hardening flags reached every program. Prints the package's path.
#
#   package_test.sh BUILD_DIR OUT_DIR [--hardened]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
out=$2
mode=${3:-}
[[ $mode == "" || $mode == --hardened ]] || { echo "usage: package_test.sh BUILD_DIR OUT_DIR [--hardened]" >&2; exit 2; }
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$out/first" "$out/again"
deb=$("$top/cmake/make-deb" "$build" "$out/first") || fail "make-deb ended with $?"
[ -f "$deb" ] || fail "no package made"

listing=$'\n'$(dpkg-deb -c "$deb")$'\n'
while read -r f; do
  [[ $listing == *" ./usr/$f"$'\n'* ]] || fail "$deb lacks /usr/$f"
done <"$(dirname "$0")/installed-files"
# Every file belongs to root; nothing is writable by others.
odd=$(dpkg-deb -c "$deb" | grep -v '^[-dl]rw[-x]r-[-x]r-[-x] root/root ' || true)
[ -z "$odd" ] || fail "modes or owners off: $odd"

depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libqt6serialport6 libqt6charts6 libqt6svg6 fonts-liberation2; do
  grep -qw -- "$p" <<<"$depends" || fail "$deb does not depend on $p: $depends"
done
# The plot module is no shared library of the system's: nothing runs
# ldconfig, so the package has no maintainer scripts, triggers or shlibs.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | LC_ALL=C sort | tr '\n' ' ')
[ "$control" = "./ ./control ./md5sums " ] || fail "control members beyond control and md5sums: $control"

# Made again from the same build: the same bytes.
again=$("$top/cmake/make-deb" "$build" "$out/again") || fail "make-deb ended with $?"
cmp -s "$deb" "$again" || fail "two packages of one build differ: $(cmp "$deb" "$again")"

files=$out/first/files
rm -rf "$files"
dpkg-deb -x "$deb" "$files"
doc=$files/usr/share/doc/qtx-tool
head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "the copyright file is not machine-readable"
version=$(dpkg-deb -f "$deb" Version)
[ "$(zcat "$doc/changelog.gz" | head -1)" = "qtx-tool ($version) unstable; urgency=medium" ] \
  || fail "the changelog's latest release is not $version: $(zcat "$doc/changelog.gz" | head -1)"

# The manual pages: one per program, with the sections it needs, which man
# formats without a warning.
for page in "qtx-tool ENVIRONMENT" "qtx-cli COMMANDS|EXIT STATUS|ENVIRONMENT" "qtx-sim EXIT STATUS"; do
  program=${page%% *}
  file=$files/usr/share/man/man1/$program.1.gz
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null) \
    || fail "man cannot format $program.1"
  [ -z "$warnings" ] || fail "$program.1: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$file" 2>/dev/null)
  IFS='|' read -r -a sections <<<"NAME|SYNOPSIS|DESCRIPTION|OPTIONS|FILES|EXAMPLES|${page#* }"
  for section in "${sections[@]}"; do
    grep -qx "$section" <<<"$text" || fail "$program.1 has no $section: $text"
  done
done

# As a desktop reads them.
id=com.quorvel.qtxtool
desktop=$files/usr/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
# Pedantic hints leave the status at 0: nothing at all may be reported.
report=$(appstreamcli validate --pedantic --no-net "$files/usr/share/metainfo/$id.metainfo.xml" 2>&1) \
  && ! grep -q '^[EWIP]: ' <<<"$report" || fail "appstreamcli validate: $report"
grep -qx 'MimeType=application/x-qtx-map;' "$desktop" || fail "the desktop entry takes no map files"
mime=$out/first/mime
mkdir -p "$mime/packages"
cp "$files/usr/share/mime/packages/$id.xml" "$mime/packages/"
update-mime-database "$mime" >"$mime.log" 2>&1 || fail "update-mime-database: $(cat "$mime.log")"
grep -qx '50:application/x-qtx-map:\*\.qtx' "$mime/globs2" || fail "no glob for map files: $(cat "$mime/globs2")"

# lintian as a Debian maintainer runs it (no error, no warning).
report=$(lintian --fail-on error,warning -I "$deb" 2>&1) || fail "lintian: $report"
if [ "$mode" = --hardened ]; then
  # relro, bind-now and PIE as lintian sees them. Its fortify tag only counts
  # calls: a program that passes no buffer of a size known when compiling
  # has no checked call, flags or not. That the flags reached the compiler
  # shows in the checked calls of the programs that have some, and the
  # stack protector in all of them.
  unhardened=$(grep 'hardening-no-' <<<"$report" | grep -v 'hardening-no-fortify-functions' || true)
  [ -z "$unhardened" ] || fail "built without Debian's hardening: $unhardened"
  symbols=
  for f in "$files"/usr/bin/* "$files"/usr/lib/qtx-tool/*.so; do
    used=$(nm -D --undefined-only "$f")
    grep -q ' __stack_chk_fail@' <<<"$used" || fail "${f#"$files"} has no stack protector"
    symbols+=$used$'\n'
  done
  checked=$(grep -E ' __[a-z0-9_]+_chk@' <<<"$symbols" | grep -v ' __stack_chk_fail@' || true)
  [ -n "$checked" ] || fail "no program calls a checked function: built without _FORTIFY_SOURCE"
fi
echo "$deb"
