#!/usr/bin/env bash
# Builds the Debian package of the build folder and checks it with lintian:
# no errors, the files in their places, the dependencies found.
set -euo pipefail
BUILD="$1"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$T" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$T/out" >/dev/null)
DEB="$(ls "$T"/out/vantrelle_*.deb)"
echo "== $(basename "$DEB")"
dpkg-deb -f "$DEB" Package Version Architecture Depends
depends="$(dpkg-deb -f "$DEB" Depends)"
for lib in libqt6gui6 libcurl4 libsqlite3-0; do
  case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends";; esac
done
if dpkg-deb -c "$DEB" | grep -q " ./usr/bin/vantrelle$"; then
  case "$depends" in *libqt6widgets6*) ;; *) fail "Depends lacks the widget library of the program: $depends";; esac
fi
case "$depends" in *fonts-ipafont-gothic*) ;; *) fail "Depends lacks the Japanese font: $depends";; esac
dpkg-deb -c "$DEB" > "$T/contents"
for f in ./usr/bin/vantrelle-tool ./usr/share/applications/vantrelle.desktop ./usr/share/mime/packages/vantrelle.xml \
         ./usr/share/icons/hicolor/48x48/apps/vantrelle.png ./usr/share/vantrelle/fennock.const; do
  grep -q " $f\$" "$T/contents" || fail "$f is not in the package"
done
echo "== lintian"
lintian --tag-display-limit 0 --fail-on error "$DEB" | tee "$T/lintian.txt"
echo "debian package: all checks passed"
