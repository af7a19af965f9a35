# shellcheck shell=bash disable=SC2034 # ROOT, QUESTIONNAIRE_SIZE and the ids are for the caller
# Sourced by the whole-program scripts: the real program, installed apart
# with its content, in a home of its own, on a virtual X server of its own,
# against the stand-in service.
#
#   session_begin BUILD     work folder, private display, trap that stops
#                           everything this session started on every exit
#   install_program         the program and an edition file naming the service
#   start_service [ARGS]    the stand-in service on a free port (PORT)
#   use_private_home        HOME and the XDG folders under the work folder
#   start_program [ARGS]    the program in the background (PROGRAM_PID)
#   wait_for_window TITLE [SKIP]    polls for a visible window whose title
#                           matches the anchored TITLE and whose id is not
#                           among the ids in SKIP; prints its id
#   answer_questionnaire    the first-start questionnaire, by keyboard
#                           (QUESTIONNAIRE_SIZE: its WxH)
#   stop_program            SIGTERM, the normal shutdown, exit status 0
#   fail MESSAGE            reports with the program's error output, exits 1

session_begin() {
  # A failure inside $(...) ends the script as it would outside.
  shopt -s inherit_errexit
  BUILD="$(cd "$1" && pwd)"
  local tool
  for tool in Xvfb xdotool xwininfo xprop curl; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/common.sh installs it)" >&2; exit 1; }
  done
  WORK="$(mktemp -d /tmp/vantrelle-e2e-XXXXXX)"
  SERVICE_PID=""
  PROGRAM_PID=""
  XVFB_PID=""
  trap session_end EXIT
  trap 'exit 130' INT TERM HUP # through the EXIT trap
  source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/private-display.sh"
  start_private_display "$WORK"
}

session_end() {
  [ -n "$PROGRAM_PID" ] && kill -9 "$PROGRAM_PID" 2>/dev/null || true
  [ -n "$SERVICE_PID" ] && kill "$SERVICE_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ -n "${KEEP_WORK:-}" ]; then echo "work folder kept: $WORK" >&2; else rm -rf "$WORK"; fi
}

fail() {
  echo "FAIL: $*" >&2
  # What the screen showed, for the one who reads the failure.
  [ -n "${KEEP_WORK:-}" ] && [ -x "${BUILD:-}/bin/vantrelle-tool" ] &&
    "$BUILD/bin/vantrelle-tool" screen-shot --out "$WORK/failure.png" >/dev/null 2>&1 || true
  [ -f "$WORK/program.err" ] && sed 's/^/  program: /' "$WORK/program.err" >&2
  # A lost display is told apart from a fault of the program.
  if [ -n "${XVFB_PID:-}" ] && ! kill -0 "$XVFB_PID" 2>/dev/null; then
    echo "  the X server of $DISPLAY had ended" >&2
  fi
  [ -s "$WORK/xvfb.log" ] && sed 's/^/  Xvfb: /' "$WORK/xvfb.log" >&2
  exit 1
}

install_program() {
  mkdir -p "$WORK/inst/bin" "$WORK/inst/share/vantrelle"
  cp "$BUILD/bin/vantrelle" "$WORK/inst/bin/"
  local what entry
  for what in applications mime icons; do ln -s "$BUILD/share/$what" "$WORK/inst/share/$what"; done
  for entry in "$BUILD/share/vantrelle"/*; do
    [ "$(basename "$entry")" = fennock.const ] && continue
    ln -s "$entry" "$WORK/inst/share/vantrelle/"
  done
  PORT=$(( 20000 + RANDOM % 20000 ))
  write_edition_file
}

write_edition_file() {
  { grep -v 'Host=' "$BUILD/share/vantrelle/fennock.const" || true
    echo "MakerHost=127.0.0.1:$PORT"; echo "PartnerHost=127.0.0.1:$PORT"; echo "PromoHost=127.0.0.1:$PORT"; } \
    > "$WORK/inst/share/vantrelle/fennock.const"
}

# The service says when it listens; a port another program holds already
# makes it end, and then the next port is tried (the edition file follows).
start_service() {
  local _
  for _ in 1 2 3 4 5; do
    "$BUILD/bin/vantrelle-service" --listen "127.0.0.1:$PORT" --db "$WORK/service.db" "$@" >"$WORK/service.log" 2>&1 &
    SERVICE_PID=$!
    for _ in $(seq 1 100); do
      if grep -q "listening on http://127.0.0.1:$PORT" "$WORK/service.log" &&
         curl -s -o /dev/null --noproxy '*' "http://127.0.0.1:$PORT/"; then
        return 0
      fi
      kill -0 "$SERVICE_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$SERVICE_PID" 2>/dev/null || true
    wait "$SERVICE_PID" 2>/dev/null || true
    SERVICE_PID=""
    PORT=$(( 20000 + RANDOM % 20000 ))
    write_edition_file
  done
  fail "the stand-in service did not start: $(cat "$WORK/service.log")"
}

use_private_home() {
  export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" XDG_CONFIG_HOME="$WORK/home/config" \
         XDG_STATE_HOME="$WORK/home/state" XDG_RUNTIME_DIR="$WORK/runtime" XDG_DESKTOP_DIR="$WORK/home/Desktop"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM BROWSER
  ROOT="$XDG_DATA_HOME/fennock"
}

start_program() {
  "$WORK/inst/bin/vantrelle" "$@" >>"$WORK/program.out" 2>>"$WORK/program.err" &
  PROGRAM_PID=$!
}

wait_for_window() {
  local title="$1" skip="${2:-}" ids id _
  for _ in $(seq 1 ${WAIT_TICKS:-300}); do
    ids=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null || true)
    for id in $ids; do
      case " $skip " in *" $id "*) continue ;; esac
      echo "$id"
      return 0
    done
    [ -z "$PROGRAM_PID" ] || kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program ended while waiting for \"$title\""
    sleep 0.1
  done
  fail "no window \"$title\" within $(( ${WAIT_TICKS:-300} / 10 )) s"
}

answer_questionnaire() {
  local questionnaire list
  questionnaire=$(wait_for_window 'アンケート')
  QUESTIONNAIRE_SIZE=$(xwininfo -id "$questionnaire" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
  xdotool windowfocus --sync "$questionnaire"
  sleep 0.3
  # Each list one entry down, Tab to the next; Enter confirms.
  for list in 1 2 3 4 5 6; do
    xdotool key --delay 50 Down
    [ "$list" -lt 6 ] && xdotool key --delay 50 Tab
  done
  xdotool key --delay 50 Return
}

stop_program() {
  local status=0
  kill -TERM "$PROGRAM_PID"
  wait "$PROGRAM_PID" || status=$?
  PROGRAM_PID=""
  [ "$status" -eq 0 ] || fail "the program ended with $status after SIGTERM"
}
