#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop sees
# there: the layout, the desktop entry, the software centre description,
# the manual pages, and the file types of a package and a trade file.
set -euo pipefail
BUILD="$1"
SOURCE="$2"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
PREFIX="$T/prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null

for f in bin/vantrelle-tool bin/vantrelle-service \
         share/vantrelle/initial_items_set.fnk share/vantrelle/guide.html share/vantrelle/fennock.const \
         share/vantrelle/image/common/failure.swf share/vantrelle/sound share/vantrelle/content/daily \
         share/applications/vantrelle.desktop share/mime/packages/vantrelle.xml \
         share/metainfo/net.orrindale.vantrelle.metainfo.xml \
         share/man/man1/vantrelle.1.gz share/man/man1/vantrelle-tool.1.gz share/man/man1/vantrelle-service.1.gz \
         share/doc/vantrelle/copyright; do
  [ -e "$PREFIX/$f" ] || fail "$f is not installed"
done
if [ -x "$BUILD/bin/vantrelle" ]; then
  [ -x "$PREFIX/bin/vantrelle" ] || fail "bin/vantrelle is not installed"
fi
if [ -e "$BUILD/share/vantrelle/VantrelleRes.rcc" ]; then
  [ -e "$PREFIX/share/vantrelle/VantrelleRes.rcc" ] || fail "the picture library is not installed"
fi
for size in 16 22 24 32 48 64 128 256; do
  icon="$PREFIX/share/icons/hicolor/${size}x${size}/apps/vantrelle.png"
  [ -e "$icon" ] || fail "icon ${size}x${size} is missing"
  dims="$(file -b "$icon")"
  case "$dims" in *"$size x $size"*) ;; *) fail "icon ${size}x${size} is $dims";; esac
done

echo "== desktop-file-validate"
desktop-file-validate "$PREFIX/share/applications/vantrelle.desktop"
echo "== appstreamcli validate"
appstreamcli validate --no-net --explain "$PREFIX/share/metainfo/net.orrindale.vantrelle.metainfo.xml"

echo "== manual pages"
for page in vantrelle vantrelle-tool vantrelle-service; do
  warnings="$(zcat "$PREFIX/share/man/man1/$page.1.gz" | LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z 2>&1 || true)"
  [ -z "$warnings" ] || fail "$page(1): $warnings"
done

echo "== the installed tool finds its files beside its own folder"
"$PREFIX/bin/vantrelle-tool" paths --data-home "$T/home" > "$T/paths.json"
grep -q "\"$PREFIX/share/vantrelle\"" "$T/paths.json" || fail "the share folder is not the installed one: $(cat "$T/paths.json")"
"$PREFIX/bin/vantrelle-tool" install-data --data-home "$T/home" > "$T/install.json" 2>/dev/null \
  || fail "install-data from the installed tree: $(cat "$T/install.json")"
[ -e "$T/home/fennock/fennock.const" ] || fail "install-data laid out nothing"

echo "== file types"
mkdir -p "$T/data"
cp -r "$PREFIX/share/mime" "$T/data/mime"
export XDG_DATA_HOME="$T/data" XDG_DATA_DIRS="$T/data:/usr/share"
update-mime-database "$T/data/mime"
export XDG_CURRENT_DESKTOP="" DESKTOP_SESSION="" KDE_FULL_SESSION="" GNOME_DESKTOP_SESSION_ID=""
packages=("$PREFIX"/share/vantrelle/content/daily/*.fnk)
PACKAGE="${packages[0]}"
cp "$PACKAGE" "$T/Day.FNK"
cp "$SOURCE/tests/data/package/trade.trd" "$T/Fennock.trd"
cp "$SOURCE/tests/data/package/trade.trd" "$T/attachment"
cp "$PACKAGE" "$T/download"
check_type() {
  local got
  got="$(xdg-mime query filetype "$1")"
  [ "$got" = "$2" ] || fail "$(basename "$1") is $got, not $2"
  echo "$(basename "$1"): $got"
}
check_type "$PACKAGE" application/x-vantrelle-package
check_type "$T/Day.FNK" application/x-vantrelle-package
check_type "$T/Fennock.trd" application/x-vantrelle-trade
# Without a telling name the first bytes decide.
check_type "$T/attachment" application/x-vantrelle-trade
check_type "$T/download" application/x-vantrelle-package
echo "install layout: all checks passed"
