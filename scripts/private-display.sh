# Sourced by scripts that need a virtual X server of their own:
# start_private_display LOGDIR starts Xvfb on a display number nobody else
# uses, waits until it answers, exports DISPLAY and sets XVFB_PID (the
# caller stops it). Fails when no server could be started.
start_private_display() {
  local logdir="$1" n
  XVFB_PID=""
  for _ in $(seq 1 20); do
    n=$(( 300 + RANDOM % 600 ))
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp 2>"$logdir/xvfb.log" &
    XVFB_PID=$!
    for _ in $(seq 1 100); do
      xwininfo -display ":$n" -root >/dev/null 2>&1 && break
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.05
    done
    if xwininfo -display ":$n" -root >/dev/null 2>&1; then export DISPLAY=":$n"; break; fi
    kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; XVFB_PID=""
  done
  [ -n "$XVFB_PID" ] || { echo "Xvfb did not start" >&2; return 1; }
  unset XAUTHORITY WAYLAND_DISPLAY
}
