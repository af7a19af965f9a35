# Sourced by scripts that need a virtual X server of their own:
# start_private_display LOGDIR starts Xvfb on a display number nobody else
# uses, waits until it answers, exports DISPLAY and sets XVFB_PID (the
# caller stops it). Fails when no server could be started.
#
# Xvfb picks the number itself (-displayfd): it takes the display's lock
# file atomically and writes the number once it accepts connections, so
# two scripts started at the same moment never share a server.
start_private_display() {
  local logdir="$1" n="" attempt
  XVFB_PID=""
  for attempt in 1 2 3; do
    rm -f "$logdir/xvfb.display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
      3>"$logdir/xvfb.display" 2>"$logdir/xvfb.log" &
    XVFB_PID=$!
    n=""
    for _ in $(seq 1 200); do
      n="$(head -n 1 "$logdir/xvfb.display" 2>/dev/null | tr -dc 0-9)"
      [ -n "$n" ] && break
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.05
    done
    if [ -n "$n" ] && kill -0 "$XVFB_PID" 2>/dev/null &&
       xwininfo -display ":$n" -root >/dev/null 2>&1; then
      export DISPLAY=":$n"
      break
    fi
    echo "Xvfb attempt $attempt failed:" >&2; cat "$logdir/xvfb.log" >&2 || true
    kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; XVFB_PID=""
  done
  [ -n "$XVFB_PID" ] || { echo "Xvfb did not start" >&2; return 1; }
  unset XAUTHORITY WAYLAND_DISPLAY
}
