#!/usr/bin/env bash
# Makes the Debian package of a build with CPack and checks what it holds and
# what it depends on; prints the package's path.
# Usage: package_test.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 \
  || fail "cpack: $(cat "$out/cpack.log")"
deb=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$out/cpack.log")
[ -f "$deb" ] || fail "no package made: $(cat "$out/cpack.log")"

listing=$'\n'$(dpkg-deb -c "$deb")$'\n'
while read -r f; do
  [[ $listing == *" ./usr/$f"$'\n'* ]] || fail "$deb lacks /usr/$f"
done <"$(dirname "$0")/installed-files"

depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libqt6serialport6 libqt6svg6 fonts-liberation2; do
  grep -qw -- "$p" <<<"$depends" || fail "$deb does not depend on $p: $depends"
done
echo "$deb"
