#!/usr/bin/env bash
# End-to-end first start under a virtual X server: the real program on a
# fresh data root against the stand-in service. The program lays the data
# root out, asks the questionnaire (answered here with the keyboard),
# registers, loads the starter wardrobe and shows the icon window; SIGTERM
# then ends it through the normal shutdown.
#
# usage: first_start_x11.sh BUILD_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/program_session.sh"
session_begin "$1"
SOURCE="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"

# The program, installed apart with its content, and an edition file that
# names this test's service; a home of its own.
install_program
start_service
use_private_home

start_program

# The questionnaire, found by its title, answered with the keyboard (each
# list one entry down); the data root is laid out before it shows.
answer_questionnaire
[ -d "$ROOT/diary/tmp" ] || fail "the data root was not laid out"
[ "$QUESTIONNAIRE_SIZE" = "436x244" ] || fail "questionnaire is $QUESTIONNAIRE_SIZE"

ICON=$(wait_for_window 'Vantrelle 2002')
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

stop_program
flock -n "$XDG_RUNTIME_DIR/__odl_tsl_vantrelle" true || fail "the instance lock is still held"
echo "PASS: questionnaire answered, client registered, icon window mapped, a trade file opened by xdg-open handed over, clean shutdown"
