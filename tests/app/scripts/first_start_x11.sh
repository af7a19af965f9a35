#!/usr/bin/env bash
# End-to-end first start under a virtual X server: the real program on a
# fresh data root against the stand-in service. The program lays the data
# root out, asks the questionnaire (answered here with the keyboard),
# registers, loads the starter wardrobe and shows the icon window; SIGTERM
# then ends it through the normal shutdown.
#
# usage: first_start_x11.sh BUILD_DIR
set -euo pipefail
BUILD="$(cd "$1" && pwd)"
SOURCE="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
for tool in Xvfb xdotool xwininfo curl; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/common.sh installs it)" >&2; exit 1; }
done

WORK="$(mktemp -d /tmp/vantrelle-e2e-XXXXXX)"
SERVICE_PID=""
PROGRAM_PID=""
XVFB_PID=""
cleanup() {
  [ -n "$PROGRAM_PID" ] && kill -9 "$PROGRAM_PID" 2>/dev/null || true
  [ -n "$SERVICE_PID" ] && kill "$SERVICE_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# A virtual X server of our own.
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/private-display.sh"
start_private_display "$WORK"
fail() { echo "FAIL: $*" >&2; [ -f "$WORK/program.err" ] && sed 's/^/  program: /' "$WORK/program.err" >&2; exit 1; }

# The program, installed apart with its content, and an edition file that
# names this test's service.
PORT=$(( 20000 + RANDOM % 20000 ))
mkdir -p "$WORK/inst/bin" "$WORK/inst/share/vantrelle"
cp "$BUILD/bin/vantrelle" "$WORK/inst/bin/"
for what in applications mime icons; do ln -s "$BUILD/share/$what" "$WORK/inst/share/$what"; done
for entry in "$BUILD/share/vantrelle"/*; do
  [ "$(basename "$entry")" = fennock.const ] && continue
  ln -s "$entry" "$WORK/inst/share/vantrelle/"
done
{ grep -v 'Host=' "$BUILD/share/vantrelle/fennock.const" || true
  echo "MakerHost=127.0.0.1:$PORT"; echo "PartnerHost=127.0.0.1:$PORT"; echo "PromoHost=127.0.0.1:$PORT"; } \
  > "$WORK/inst/share/vantrelle/fennock.const"

"$BUILD/bin/vantrelle-service" --listen "127.0.0.1:$PORT" --db "$WORK/service.db" >"$WORK/service.log" 2>&1 &
SERVICE_PID=$!
for _ in $(seq 1 100); do
  curl -s -o /dev/null --noproxy '*' "http://127.0.0.1:$PORT/" && break
  sleep 0.1
done
curl -s -o /dev/null --noproxy '*' "http://127.0.0.1:$PORT/" || fail "the stand-in service did not start"

export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" XDG_CONFIG_HOME="$WORK/home/config" \
       XDG_STATE_HOME="$WORK/home/state" XDG_RUNTIME_DIR="$WORK/runtime" XDG_DESKTOP_DIR="$WORK/home/Desktop"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM BROWSER
ROOT="$XDG_DATA_HOME/fennock"

"$WORK/inst/bin/vantrelle" >"$WORK/program.out" 2>"$WORK/program.err" &
PROGRAM_PID=$!

# The questionnaire, found by its title.
QUESTIONNAIRE=""
for _ in $(seq 1 200); do
  QUESTIONNAIRE=$(xdotool search --onlyvisible --name '^アンケート$' 2>/dev/null | head -1 || true)
  [ -n "$QUESTIONNAIRE" ] && break
  kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended before the questionnaire"
  sleep 0.1
done
[ -n "$QUESTIONNAIRE" ] || fail "no questionnaire window"
[ -d "$ROOT/diary/tmp" ] || fail "the data root was not laid out"
geometry=$(xwininfo -id "$QUESTIONNAIRE" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$geometry" = "436x244" ] || fail "questionnaire is $geometry"

# Each list one entry down, Tab to the next; Enter confirms.
xdotool windowfocus --sync "$QUESTIONNAIRE"
sleep 0.3
for list in 1 2 3 4 5 6; do
  xdotool key --delay 50 Down
  [ "$list" -lt 6 ] && xdotool key --delay 50 Tab
done
xdotool key --delay 50 Return

ICON=""
for _ in $(seq 1 200); do
  ICON=$(xdotool search --onlyvisible --name '^Vantrelle 2002$' 2>/dev/null | head -1 || true)
  [ -n "$ICON" ] && break
  kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended before the icon appeared"
  sleep 0.1
done
[ -n "$ICON" ] || fail "no icon window"
info=$(xwininfo -id "$ICON")
echo "$info" | grep -q 'Map State: IsViewable' || fail "the icon window is not mapped"
echo "$info" | grep -q 'Width: 50' || fail "the icon window is not 50 wide"
echo "$info" | grep -q 'Height: 48' || fail "the icon window is not 48 high"
xprop -id "$ICON" WM_CLASS | grep -q '"vantrelle"' || fail "the X11 class is not vantrelle"

for key in 性別 年代 職業 PC環境 住所 好きな雑誌; do
  grep -q "^$key=1\$" "$ROOT/fennock.ini" || fail "answer $key was not stored as 1"
done
[ -s "$ROOT/client.ini" ] || fail "no client identity was stored"
ls "$ROOT/items" | grep -q '^[0-9]' || fail "the starter wardrobe was not loaded"
[ -S "$XDG_RUNTIME_DIR/secretFrame_Vantrelle-$(id -u)" ] || fail "no hand-over socket"

# A trade file opened the way a file manager opens it: xdg-open finds the
# program through the desktop entry and file types the program registered
# for this user at its start, starts a second instance, and that hands the
# file to the running one, which shows the traded Fennock in the calendar.
for _ in $(seq 1 100); do
  [ -f "$XDG_DATA_HOME/applications/vantrelle.desktop" ] && [ -f "$XDG_DATA_HOME/mime/packages/vantrelle.xml" ] && break
  sleep 0.1
done
[ -f "$XDG_DATA_HOME/applications/vantrelle.desktop" ] || fail "the desktop entry was not registered for the user"
update-mime-database "$XDG_DATA_HOME/mime" >/dev/null 2>&1
update-desktop-database "$XDG_DATA_HOME/applications" >/dev/null 2>&1
export XDG_DATA_DIRS="$XDG_DATA_HOME:/usr/share"
cp "$SOURCE/tests/data/package/trade.trd" "$WORK/Fennock.trd"
[ "$(xdg-mime query filetype "$WORK/Fennock.trd")" = application/x-vantrelle-trade ] || fail "the trade file's type is not known"
[ "$(xdg-mime query default application/x-vantrelle-trade)" = vantrelle.desktop ] || fail "trade files do not open with the program"
XDG_CURRENT_DESKTOP="" xdg-open "$WORK/Fennock.trd" >"$WORK/xdg-open.log" 2>&1 || fail "xdg-open failed: $(cat "$WORK/xdg-open.log")"
# This trade file names items the new user does not have, so the running
# program answers it with its message (a second window titled like the
# icon) after trying to open exactly that file; a trade it can open shows
# in the calendar.
shown=""
for _ in $(seq 1 150); do
  if xdotool search --onlyvisible --name '^Vantrelle 2002 カレンダー$' >/dev/null 2>&1; then shown=calendar; break; fi
  if [ "$(xdotool search --onlyvisible --name '^Vantrelle 2002$' 2>/dev/null | wc -l)" -ge 2 ] &&
     grep -q "$WORK/Fennock.trd" "$WORK/program.err"; then shown=message; break; fi
  sleep 0.1
done
[ -n "$shown" ] || fail "the running program did not take the trade file that xdg-open handed over"
[ "$(pgrep -c -f "$WORK/inst/bin/vantrelle")" -eq 1 ] || fail "a second program kept running"

kill -TERM "$PROGRAM_PID"
status=0
wait "$PROGRAM_PID" || status=$?
PROGRAM_PID=""
[ "$status" -eq 0 ] || fail "the program ended with $status after SIGTERM"
flock -n "$XDG_RUNTIME_DIR/__odl_tsl_vantrelle" true || fail "the instance lock is still held"
echo "PASS: questionnaire answered, client registered, icon window mapped, a trade file opened by xdg-open handed over, clean shutdown"
