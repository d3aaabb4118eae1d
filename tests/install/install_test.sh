#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a build into a scratch prefix, makes the prefix read-only and runs
# the installed programs from there, as they run from a package.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
id=com.quorvel.qtxtool
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
while read -r f; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done <"$(dirname "$0")/installed-files"
# Nothing the program writes is shipped.
[ -z "$(find "$prefix" -name com.ini -o -name sc.ini)" ] || fail "a settings file is installed"

# The desktop entry starts an installed program and names the installed icon.
desktop=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null \
  || fail "appstreamcli validate: $(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml")"
grep -q "^Icon=$id$" "$desktop" || fail "the desktop entry names another icon"
while read -r line; do
  exe=${line#Exec=}; exe=${exe%% *}
  [ -x "$prefix/bin/$exe" ] || fail "the desktop entry starts $exe, which is not installed"
done < <(grep '^Exec=' "$desktop")
# Qt names the window's class after the program (WM_CLASS "qtx-tool", as
# xprop shows it): the desktop tells the program's windows by it.
exe=$(sed -n '0,/^Exec=/s/^Exec=\([^ ]*\).*/\1/p' "$desktop")
grep -qx "StartupWMClass=$exe" "$desktop" || fail "the desktop entry expects another window class than $exe"

chmod -R a-w "$prefix"
# Permissions alone do not stop root: the prefix is also mounted read-only in
# a mount namespace of its own (a user namespace for others) where one can be made.
ns=(unshare -m)
[ "$(id -u)" -ne 0 ] && ns=(unshare -r -m)
in_prefix() {
  if [ "$use_ns" = 1 ]; then
    "${ns[@]}" -- bash -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@"' \
      bash "$prefix" "$@"
  else
    "$@"
  fi
}
use_ns=1
in_prefix true 2>/dev/null || use_ns=0
if in_prefix touch "$prefix/bin/written" 2>/dev/null; then fail "the prefix could not be made read-only"; fi

# Each installed program runs from the read-only prefix.
help=$(in_prefix env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/qtx-tool" --help) \
  || fail "qtx-tool --help without a display ended with $?"
[[ $help == "Usage: qtx-tool "* ]] || fail "qtx-tool --help printed: $help"
version=$(in_prefix env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/qtx-tool" --version) \
  || fail "qtx-tool --version without a display ended with $?"
[ "${version%%$'\n'*}" = "qtx-tool A1.05" ] || fail "qtx-tool --version printed: $version"
in_prefix "$prefix/bin/qtx-sim" --help >/dev/null || fail "qtx-sim --help ended with $?"
for program in qtx-cli qtx-sim; do
  version=$(in_prefix env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --version) \
    || fail "$program --version without a display ended with $?"
  [ "${version%%$'\n'*}" = "$program A1.05" ] || fail "$program --version printed: $version"
  grep -q "^License GPL-3.0-or-later" <<<"$version" || fail "$program --version names no licence: $version"
done
info=$(in_prefix env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/qtx-cli" --simulate info) \
  || fail "qtx-cli --simulate info ended with $?"
grep -q "^Serial number: QT240117$" <<<"$info" || fail "qtx-cli --simulate info printed: $info"

# The window on the simulated controller: it must find its presets in the
# share folder (every box it shows is logged on standard error and in its
# log). Its settings and its log go to the user's folders, here scratch ones.
run_window() { # PREFIX OUT [ARGS...]
  local prefix=$1 out=$2
  shift 2
  XDG_CONFIG_HOME="$out.config" XDG_STATE_HOME="$out.state" QT_QPA_PLATFORM=offscreen \
    QT_LOGGING_RULES="qtx.box.info=true${LOGGING_RULES:+;$LOGGING_RULES}" \
    in_prefix "$prefix/bin/qtx-tool" --simulate -O --screenshot "$out.png" --screenshot-after 1500 "$@" \
    >"$out.out" 2>"$out.err"
}
log_of() { echo "$1.state/qtx-tool/qtx-tool.log"; }
run_window "$prefix" "$work/window" || fail "the installed window ended with $?: $(cat "$work/window.err")"
grep -q "^screenshot: " "$work/window.out" && [ -s "$work/window.png" ] || fail "no screenshot of the installed window"
! grep -q "^qtx.box: Error on reading file" "$work/window.err" || fail "$(grep '^qtx.box' "$work/window.err")"

# The log names the program, and the read-only program keeps its settings
# in the user's configuration folder.
log=$(log_of "$work/window")
[ -s "$log" ] || fail "no log in the state folder"
grep -q " info qtx.app: qtx-tool A1.05 started on " "$log" || fail "no start line in the log: $(cat "$log")"
grep -q " info qtx.app: settings are kept in $work/window.config/qtx-tool/$" "$log" \
  || fail "the installed program keeps its settings elsewhere: $(grep 'settings are kept' "$log")"
grep -q " info qtx.app: ended with exit code 0$" "$log" || fail "no end line in the log: $(cat "$log")"
! grep -q " debug " "$log" || fail "debug lines without --debug: $(grep ' debug ' "$log")"

# Debug lines with --debug, or with Qt's own logging rules.
run_window "$prefix" "$work/debug" --debug || fail "the window with --debug ended with $?"
grep -q " debug qtx.app: screen " "$(log_of "$work/debug")" || fail "--debug logs no debug lines"
LOGGING_RULES="qtx.*.debug=true" run_window "$prefix" "$work/rules" || fail "the window with logging rules ended with $?"
grep -q " debug qtx.app: screen " "$(log_of "$work/rules")" || fail "QT_LOGGING_RULES does not switch debug lines on"

# A map file double-clicked in a file manager: the desktop runs the entry's
# Exec line with the file for %f, and the window opens it as F2 does.
XDG_STATE_HOME="$work/cli.state" in_prefix "$prefix/bin/qtx-cli" --simulate read "$work/truck.Qtx" \
  >/dev/null 2>&1 || fail "qtx-cli --simulate read made no map file"
exec_line=$(sed -n '0,/^Exec=/s/^Exec=//p' "$desktop")
[[ $exec_line == *" %f" ]] || fail "the desktop entry's Exec line takes no file: $exec_line"
read -r -a command <<<"${exec_line/\%f/$work/truck.Qtx}"
XDG_CONFIG_HOME="$work/opened.config" XDG_STATE_HOME="$work/opened.state" QT_QPA_PLATFORM=offscreen \
  QT_LOGGING_RULES="qtx.box.info=true" in_prefix "$prefix/bin/${command[0]}" "${command[@]:1}" -O \
  --screenshot "$work/opened.png" --screenshot-after 1500 >"$work/opened.out" 2>"$work/opened.err" \
  || fail "the window started by the desktop entry ended with $?: $(cat "$work/opened.err")"
grep -q " info qtx.app: map file opened: $work/truck.Qtx$" "$(log_of "$work/opened")" \
  || fail "the window did not open the map file: $(cat "$(log_of "$work/opened")")"
! grep -q "^qtx.box: " "$work/opened.err" || fail "boxes on opening a good map file: $(cat "$work/opened.err")"

# The same check sees a missing preset file, and the window still ends.
cp -a "$prefix" "$work/nopresets"
chmod -R u+w "$work/nopresets"
rm "$work/nopresets/share/qtx-tool/Can_preset_QTX.mmu"
prefix=$work/nopresets run_window "$work/nopresets" "$work/bare" || fail "the window without presets ended with $?"
grep -q "^qtx.box: Error on reading file Can_preset_QTX.mmu" "$work/bare.err" \
  || fail "a missing preset file went unseen: $(cat "$work/bare.err")"
grep -q " info qtx.box: Error on reading file Can_preset_QTX.mmu" "$(log_of "$work/bare")" \
  || fail "the box is not in the log: $(cat "$(log_of "$work/bare")")"
echo "installed into $prefix and ran read-only"
