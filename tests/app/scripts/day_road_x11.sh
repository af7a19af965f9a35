#!/usr/bin/env bash
# The road of one day through the real program under a virtual X server,
# against the stand-in service, driven only through the X server as a user
# drives it: the desktop icon is double-clicked, the day's Fennock shows in
# the calendar, SAVE keeps it and the diary shows its thumbnail on today's
# cell, the closet dresses it, the calendar's menu mails it as a trade file,
# the program is quit from the icon's menu, and a second start given that
# trade file shows the traded Fennock. Every step is checked by what a user
# sees (window titles, sizes and screen shots) and by what the program keeps
# (the diary, the download record, the trade file, the event log).
#
# Points to click come from the windows themselves (vantrelle-tool
# window-layout), never from a second copy of the layout.
#
# usage: day_road_x11.sh BUILD_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/program_session.sh"
session_begin "$1"
command -v jq >/dev/null || { echo "missing: jq (scripts/common.sh installs it)" >&2; exit 1; }
TOOL="$BUILD/bin/vantrelle-tool"
STARTED=$SECONDS

load_layout() {
  "$TOOL" window-layout "$@" >"$WORK/layout.sh" 2>"$WORK/layout.err" ||
    fail "vantrelle-tool window-layout $*: $(cat "$WORK/layout.err")"
  source "$WORK/layout.sh"
}
load_layout

# ---- driving --------------------------------------------------------------

click() { xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"; }
size_of() { xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
origin_of() { xwininfo -id "$1" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4} END{print x " " y}'; }
expect_size() { # WINDOW W H WHAT
  local seen; seen=$(size_of "$1")
  [ "$seen" = "$2x$3" ] || fail "$4 is $seen, not $2x$3"
}
shot() { "$TOOL" screen-shot --window "$1" --out "$2" >/dev/null 2>"$WORK/shot.err" || fail "no screen shot: $(cat "$WORK/shot.err")"; }
# The mean colour difference between a rectangle of a shot and a picture
# (0 to 255), leaving out the IGNORE rectangle and a one-pixel edge where
# grid lines cross.
difference() { # SHOT X,Y,W,H PICTURE [IGNORE]
  "$TOOL" image-match "$1" --rect "$2" --picture "$3" ${4:+--ignore "$4"} --inset 1 2>"$WORK/match.err" |
    sed -n 's/^difference=//p' || true
}
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 < b + 0) }'; }

# Polls until the window's shot shows the picture in the rectangle (the
# program paints after it maps); fails with the last difference otherwise.
wait_for_picture() { # WINDOW X,Y,W,H PICTURE IGNORE MAX WHAT
  local d="" _
  for _ in $(seq 1 50); do
    shot "$1" "$WORK/poll.png"
    d=$(difference "$WORK/poll.png" "$2" "$3" "$4")
    [ -n "$d" ] && below "$d" "$5" && return 0
    sleep 0.1
  done
  fail "$6 (difference ${d:-none}: $(cat "$WORK/match.err"))"
}

# A popup menu of the program: the untitled window of the program's class
# that the click maps.
choose_from_menu() { # OPEN_WINDOW OPEN_X OPEN_Y OPEN_BUTTON ENTRY_X ENTRY_Y
  local before menu="" id x y _
  before=" $(xdotool search --onlyvisible --class '^vantrelle$' 2>/dev/null | tr '\n' ' ') "
  click "$1" "$2" "$3" "$4"
  for _ in $(seq 1 50); do
    for id in $(xdotool search --onlyvisible --class '^vantrelle$' 2>/dev/null || true); do
      case "$before" in *" $id "*) ;; *) menu=$id ;; esac
    done
    [ -n "$menu" ] && break
    sleep 0.1
  done
  [ -n "$menu" ] || fail "no menu opened"
  read -r x y < <(origin_of "$menu")
  xdotool mousemove $(( x + $5 )) $(( y + $6 ))
  sleep 0.2 # the menu highlights the entry under the pointer before the click
  xdotool click 1
}

# A message of the program's message dialog: its size, then OK.
answer_message() { # KIND WHAT
  local message w h
  message=$(wait_for_window 'Vantrelle 2002' "$ICON")
  eval "w=\$MESSAGE_$1_W h=\$MESSAGE_$1_H"
  expect_size "$message" "$w" "$h" "the message window ($2)"
  shot "$message" "$WORK/message.png" # kept with KEEP_WORK, for the one who reads a failure
  eval "click \"\$message\" \$MESSAGE_$1_OK_X \$MESSAGE_$1_OK_Y"
  for _ in $(seq 1 50); do
    xwininfo -id "$message" 2>/dev/null | grep -q 'IsViewable' || return 0
    sleep 0.1
  done
  fail "the message window ($2) stayed open after OK"
}

event_log() { cat "$XDG_STATE_HOME/vantrelle"/FNK_*.log 2>/dev/null; }

# The icon window: the program's window of that title and the icon's size
# (its messages carry the same title).
wait_for_icon() {
  local skip="" id _
  for _ in $(seq 1 100); do
    id=$(wait_for_window 'Vantrelle 2002' "$skip") || exit 1
    [ "$(size_of "$id")" = "${ICON_W}x$ICON_H" ] && { echo "$id"; return 0; }
    skip="$skip $id"
  done
  fail "no icon window"
}

# ---- the first start ------------------------------------------------------

install_program
REAL_TODAY=$(date +%Y%m%d)
start_service --today "$REAL_TODAY"
use_private_home
start_program -D
answer_questionnaire
ICON=$(wait_for_icon)

# Double-click on the icon: the day's package is fetched and the calendar
# comes up with the Fennock, its greeting over it.
xdotool mousemove --window "$ICON" "$ICON_PICTURE_X" "$ICON_PICTURE_Y" click --repeat 2 --delay 80 1
CALENDAR=$(wait_for_window 'Vantrelle 2002 カレンダー')
expect_size "$CALENDAR" "$CALENDAR_W" "$CALENDAR_H" "the calendar window"
answer_message 2 "the day's greeting"
log=$(event_log)
TODAY=$(echo "$log" | awk -F, '$3 == "LDCK" { print $5; exit }')
[ -n "$TODAY" ] || fail "the event log shows no download check: $log"
echo "$log" | grep -q ',NDDR,OK$' || fail "the event log shows no finished download: $log"
ROOT_DL="$ROOT/diary/tmp"
[ -s "$ROOT_DL/dl.fnk" ] || fail "the day's package was not kept as dl.fnk"
[ "$("$TOOL" inspect "$ROOT_DL/dl.fnk" | jq -r .id)" = "$TODAY" ] || fail "the package is not the one of $TODAY"
# The download record: downloaded today, a package of today (year, month,
# day twice, 32-bit integers).
day="$(( TODAY / 10000 )) $(( TODAY / 100 % 100 )) $(( TODAY % 100 ))"
record=$(od -An -v -td4 "$ROOT_DL/dlrecord.ini" 2>/dev/null | xargs)
[ "$record" = "$day $day" ] || fail "the download record holds \"$record\", not \"$day $day\""
load_layout --date "$TODAY"

# The sheet plays the Fennock: the movie area is not a blank white sheet.
printf 'P3\n1 1\n255\n255 255 255\n' >"$WORK/white.ppm"
shot "$CALENDAR" "$WORK/calendar-first.png"
MOVIE="$CALENDAR_MOVIE_X,$CALENDAR_MOVIE_Y,$CALENDAR_MOVIE_W,$CALENDAR_MOVIE_H"
d=$(difference "$WORK/calendar-first.png" "$MOVIE" "$WORK/white.ppm")
[ -n "$d" ] && ! below "$d" 10 || fail "the calendar's movie area is blank (difference from white ${d:-none})"

# ---- SAVE: the diary opens on today's month with today's thumbnail ---------

click "$CALENDAR" "$CALENDAR_SAVE_X" "$CALENDAR_SAVE_Y"
DIARY=$(wait_for_window 'Vantrelle 2002 ダイアリー')
expect_size "$DIARY" "$DIARY_W" "$DIARY_H" "the diary window"
kept=$("$TOOL" diary --data "$ROOT") || fail "the diary cannot be read"
[ "$(echo "$kept" | jq --argjson d "$TODAY" '[.days[] | select(.date == $d)] | length')" = 1 ] ||
  fail "the diary does not keep $TODAY: $kept"
"$TOOL" diary-picture --data "$ROOT" --date "$TODAY" --out "$WORK/thumbnail.bmp" >/dev/null ||
  fail "the kept day has no thumbnail"
CELL="$DIARY_CELL_X,$DIARY_CELL_Y,$DIARY_CELL_W,$DIARY_CELL_H"
DAY_NUMBER="0,0,$DIARY_DAY_NUMBER_SIZE,$DIARY_DAY_NUMBER_SIZE"
wait_for_picture "$DIARY" "$CELL" "$WORK/thumbnail.bmp" "$DAY_NUMBER" 1 "today's cell does not show the thumbnail"
# ... and only there: another day of the month does not show it.
other=$(( TODAY % 100 > 1 ? TODAY - 1 : TODAY + 1 ))
load_layout --date "$other"
d=$(difference "$WORK/poll.png" "$DIARY_CELL_X,$DIARY_CELL_Y,$DIARY_CELL_W,$DIARY_CELL_H" "$WORK/thumbnail.bmp" "$DAY_NUMBER")
[ -n "$d" ] && ! below "$d" 5 || fail "the cell of $other shows today's thumbnail too (difference ${d:-none})"
cp "$WORK/poll.png" "$WORK/diary-first.png"

# ---- the closet dresses it ------------------------------------------------

# A category of the starter wardrobe in which the day's package brings
# nothing: its items are the starter's, and its first one is sure to change
# the dressing.
worn=$(echo "$kept" | jq -c --argjson d "$TODAY" '[.days[] | select(.date == $d) | .items[]]')
starter=$("$TOOL" inspect "$ROOT/initial_items_set.fnk") || fail "the starter wardrobe cannot be read"
today_items=$("$TOOL" inspect "$ROOT_DL/dl.fnk") || fail "the day's package cannot be read"
CATEGORY=$(jq -n --argjson s "$starter" --argjson t "$today_items" '
  [$t.items[] | .category] as $used
  | [$s.items[] | .category | select(. as $k | $k < 8 and ($used | index($k) | not))] | min // empty')
[ -n "$CATEGORY" ] || fail "every starter category is worn already"
CANDIDATES=$(jq -c --argjson c "$CATEGORY" '[.items[] | select(.category == $c) | .id]' <<<"$starter")

choose_from_menu "$CALENDAR" "$CALENDAR_MENU_X" "$CALENDAR_MENU_Y" 1 "$CALENDAR_ENTRY_32800_X" "$CALENDAR_ENTRY_32800_Y"
CLOSET=$(wait_for_window 'Vantrelle 2002 クローゼット')
expect_size "$CLOSET" "$CLOSET_W" "$CLOSET_H" "the closet window"
eval "click \"\$CLOSET\" \$CLOSET_TAB_${CATEGORY}_X \$CLOSET_TAB_${CATEGORY}_Y"
sleep 0.3
xdotool mousemove --window "$CLOSET" "$CLOSET_FIRST_ITEM_X" "$CLOSET_FIRST_ITEM_Y" click --repeat 2 --delay 80 1
# Which item the closet shows first: the one whose thumbnail fills the cell
# (inside the selection frame the double-click drew).
FIRST_CELL="$CLOSET_FIRST_CELL_X,$CLOSET_FIRST_CELL_Y,$CLOSET_FIRST_CELL_W,$CLOSET_FIRST_CELL_H"
SHOWN=""
for _ in $(seq 1 30); do
  shot "$CLOSET" "$WORK/closet.png"
  for candidate in $(jq -r '.[]' <<<"$CANDIDATES"); do
    d=$("$TOOL" image-match "$WORK/closet.png" --rect "$FIRST_CELL" --picture "$ROOT/items/$candidate/thumbnail" \
          --smooth --inset 2 2>/dev/null | sed -n 's/^difference=//p' || true)
    [ -n "$d" ] && below "$d" 1 && SHOWN=$candidate
  done
  [ -n "$SHOWN" ] && break
  sleep 0.1
done
[ -n "$SHOWN" ] || fail "the closet's first cell shows none of the items of category $CATEGORY ($CANDIDATES)"

# SAVE again asks before it replaces the kept day, keeps the dressing, and
# the diary's thumbnail follows it.
click "$CALENDAR" "$CALENDAR_SAVE_X" "$CALENDAR_SAVE_Y"
answer_message 0 "whether to overwrite the kept day"
dressed=""
for _ in $(seq 1 50); do
  kept=$("$TOOL" diary --data "$ROOT") || fail "the diary cannot be read"
  dressed=$(echo "$kept" | jq -c --argjson d "$TODAY" --argjson w "$worn" --argjson c "$CANDIDATES" '
    [.days[] | select(.date == $d) | .items[] | select(. as $i | ($w | index($i) | not) and ($c | index($i)))]')
  [ "$dressed" != "[]" ] && break
  sleep 0.1
done
[ "$(echo "$dressed" | jq length)" = 1 ] ||
  fail "the kept day does not wear one new item of closet category $CATEGORY ($CANDIDATES): $kept"
ITEM=$(echo "$dressed" | jq '.[0]')
[ "$ITEM" = "$SHOWN" ] || fail "the day wears item $ITEM, not $SHOWN that was double-clicked"
"$TOOL" diary-picture --data "$ROOT" --date "$TODAY" --out "$WORK/thumbnail-dressed.bmp" >/dev/null ||
  fail "the dressed day has no thumbnail"
cmp -s "$WORK/thumbnail.bmp" "$WORK/thumbnail-dressed.bmp" && fail "the dressed day kept the old thumbnail"
wait_for_picture "$DIARY" "$CELL" "$WORK/thumbnail-dressed.bmp" "$DAY_NUMBER" 1 \
  "today's cell does not show the dressed thumbnail"

# The sheet shows the dressing (as it will be mailed).
for _ in $(seq 1 50); do
  shot "$CALENDAR" "$WORK/calendar-dressed.png"
  d=$(difference "$WORK/calendar-dressed.png" "0,0,$CALENDAR_W,$CALENDAR_H" "$WORK/calendar-first.png")
  [ -n "$d" ] && ! below "$d" 5 && break
  sleep 0.1
done
[ -n "$d" ] && ! below "$d" 5 || fail "the calendar does not show the dressing (difference ${d:-none})"

# ---- mailed: the trade file lands in the desktop folder --------------------

TRADE="$XDG_DESKTOP_DIR/Fennock Trade/Fennock.trd"
rm -f "$TRADE"
choose_from_menu "$CALENDAR" "$CALENDAR_MENU_X" "$CALENDAR_MENU_Y" 1 "$CALENDAR_ENTRY_32775_X" "$CALENDAR_ENTRY_32775_Y"
answer_message 2 "the trade file was written"
[ -s "$TRADE" ] || fail "no trade file at $TRADE"
[ -s "$XDG_DESKTOP_DIR/Fennock Trade/guide.html" ] || fail "the guide was not put beside the trade file"
trade=$("$TOOL" inspect "$TRADE") || fail "the trade file cannot be read: $trade"
[ "$(echo "$trade" | jq .type)" = 3 ] || fail "the trade file is of type $(echo "$trade" | jq .type)"
[ "$(echo "$trade" | jq -r .id)" = "$TODAY" ] || fail "the trade file holds $(echo "$trade" | jq -r .id), not $TODAY"
echo "$trade" | jq -e --argjson i "$ITEM" '[.referencedIds[], .items[].id] | index($i)' >/dev/null ||
  fail "the trade file does not carry the dressed item $ITEM"

# Second thoughts: the dressing is undone (the menu's undo entry) and the
# day kept again as it came, so the diary no longer holds what was mailed.
choose_from_menu "$CALENDAR" "$CALENDAR_MENU_X" "$CALENDAR_MENU_Y" 1 "$CALENDAR_ENTRY_57643_X" "$CALENDAR_ENTRY_57643_Y"
wait_for_picture "$CALENDAR" "0,0,$CALENDAR_W,$CALENDAR_H" "$WORK/calendar-first.png" "" 2 \
  "the calendar does not show the undone dressing"
click "$CALENDAR" "$CALENDAR_SAVE_X" "$CALENDAR_SAVE_Y"
answer_message 0 "whether to overwrite the dressed day"
wait_for_picture "$DIARY" "$CELL" "$WORK/thumbnail.bmp" "$DAY_NUMBER" 1 "today's cell does not show the undressed day"
kept=$("$TOOL" diary --data "$ROOT") || fail "the diary cannot be read"
[ "$(echo "$kept" | jq -c --argjson d "$TODAY" '[.days[] | select(.date == $d) | .items[]]')" = "$worn" ] ||
  fail "the day kept again does not wear what it came with ($worn): $kept"

# ---- quit from the icon's menu ---------------------------------------------

choose_from_menu "$ICON" "$ICON_PICTURE_X" "$ICON_PICTURE_Y" 3 "$ICON_ENTRY_57665_X" "$ICON_ENTRY_57665_Y"
status=0
for _ in $(seq 1 100); do kill -0 "$PROGRAM_PID" 2>/dev/null || break; sleep 0.1; done
wait "$PROGRAM_PID" || status=$?
PROGRAM_PID=""
[ "$status" -eq 0 ] || fail "the program ended with $status when quit from its menu"
event_log | grep -q ',LAEN$' || fail "the event log shows no shutdown"
flock -n "$XDG_RUNTIME_DIR/__odl_tsl_vantrelle" true || fail "the instance lock is still held"

# ---- a second start given the trade file shows the traded Fennock ----------

rm -f "$XDG_STATE_HOME/vantrelle"/FNK_*.log
start_program -D "$TRADE"
ICON=$(wait_for_icon)
CALENDAR=$(wait_for_window 'Vantrelle 2002 カレンダー')
expect_size "$CALENDAR" "$CALENDAR_W" "$CALENDAR_H" "the calendar window of the second start"
answer_message 2 "the traded Fennock's message"
# The same sheet as the one that was mailed: the day's label, the buttons
# of a shown Fennock, the dressed figure (the kept day is undressed).
wait_for_picture "$CALENDAR" "0,0,$CALENDAR_W,$CALENDAR_H" "$WORK/calendar-dressed.png" "" 2 \
  "the second start does not show the traded Fennock as it was mailed"
event_log | grep -q ',NDDS$' && fail "the second start downloaded instead of opening the trade file"
[ "$(date +%Y%m%d)" = "$REAL_TODAY" ] || fail "the day changed while the test ran; run it again"
stop_program
echo "PASS: icon double-clicked, today's Fennock ($TODAY) shown, kept and in its diary cell, dressed with item $ITEM and kept, mailed, quit, reopened from the trade file ($(( SECONDS - STARTED )) s)"
