#!/usr/bin/env bash
# The running program's costs, measured under a virtual X server for a
# registered user (a warm start): the time from exec to the icon window
# mapped (median of several starts after one unmeasured start), the CPU the
# program uses while only the icon is on the desktop, and its resident
# memory. Targets: start < 400 ms, idle CPU < 0.5 % of a core, RSS < 80 MB.
#
# usage: bash bench/program_start.sh [BUILD_DIR] [IDLE_SECONDS (default 60)] [STARTS (default 7)]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
IDLE="${2:-60}"
STARTS="${3:-7}"
for tool in Xvfb xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/common.sh installs it)" >&2; exit 1; }
done

WORK="$(mktemp -d /tmp/vantrelle-bench-XXXXXX)"
PID=""
SERVICE_PID=""
XVFB_PID=""
cleanup() {
  [ -n "$PID" ] && kill -9 "$PID" 2>/dev/null || true
  [ -n "$SERVICE_PID" ] && kill "$SERVICE_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# A virtual X server of our own.
source "$ROOT/scripts/private-display.sh"
start_private_display "$WORK"

export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" XDG_CONFIG_HOME="$WORK/home/config" \
       XDG_STATE_HOME="$WORK/home/state" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
ROOT_DIR="$XDG_DATA_HOME/fennock"

# A registered user: the data root laid out and registered with a stand-in
# service on a private port.
PORT=$(( 20000 + RANDOM % 20000 ))
"$BUILD/bin/vantrelle-tool" install-data >/dev/null
{ grep -v 'Host=' "$ROOT_DIR/fennock.const" || true
  printf 'MakerHost=127.0.0.1:%s\nPartnerHost=127.0.0.1:%s\nPromoHost=127.0.0.1:%s\n' "$PORT" "$PORT" "$PORT"; } \
  > "$WORK/fennock.const" && mv "$WORK/fennock.const" "$ROOT_DIR/fennock.const"
"$BUILD/bin/vantrelle-service" --listen "127.0.0.1:$PORT" --db "$WORK/service.db" >/dev/null 2>&1 &
SERVICE_PID=$!
for _ in $(seq 1 100); do curl -s -o /dev/null --noproxy '*' "http://127.0.0.1:$PORT/" && break; sleep 0.1; done
"$BUILD/bin/vantrelle-tool" net register --data "$ROOT_DIR" --sex 1 --age 2 --work 1 --env 1 --area 1 --magazine 1 >/dev/null
kill "$SERVICE_PID"; wait "$SERVICE_PID" 2>/dev/null || true; SERVICE_PID=""

now_ms() { date +%s%3N; }

# Starts the program; START_MS holds the milliseconds until the icon is mapped.
START_MS=0
start_once() {
  local t0 t1
  t0=$(now_ms)
  "$BUILD/bin/vantrelle" >/dev/null 2>"$WORK/program.err" &
  PID=$!
  while ! xdotool search --onlyvisible --name '^Vantrelle 2002$' >/dev/null 2>&1; do
    kill -0 "$PID" 2>/dev/null || { echo "the program ended:" >&2; cat "$WORK/program.err" "$WORK/xvfb.log" >&2; kill -0 "$XVFB_PID" && echo "Xvfb is alive" >&2; exit 1; }
  done
  t1=$(now_ms)
  START_MS=$(( t1 - t0 ))
}

stop() { kill -TERM "$PID"; wait "$PID" 2>/dev/null || true; PID=""; }

start_once; stop   # the unmeasured start fills the caches
times=()
for _ in $(seq 1 "$STARTS"); do
  start_once
  times+=("$START_MS")
  stop
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$(( ${#sorted[@]} / 2 ))]}

# Idle: only the icon on the desktop.
start_once
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$PID/stat"; }
HZ=$(getconf CLK_TCK)
c0=$(ticks); w0=$(now_ms)
sleep "$IDLE"
c1=$(ticks); w1=$(now_ms)
cpu=$(awk -v c=$(( c1 - c0 )) -v hz="$HZ" -v ms=$(( w1 - w0 )) 'BEGIN { printf "%.3f", 100 * c / hz / (ms / 1000) }')
rss_kb=$(awk '/^VmRSS:/{print $2}' "/proc/$PID/status")
hwm_kb=$(awk '/^VmHWM:/{print $2}' "/proc/$PID/status")
stop

rss_mb=$(awk -v k="$rss_kb" 'BEGIN { printf "%.1f", k / 1024 }')
hwm_mb=$(awk -v k="$hwm_kb" 'BEGIN { printf "%.1f", k / 1024 }')
verdict() { if [ "$1" = 1 ]; then echo "ok"; else echo "OVER"; fi; }
echo "start to icon mapped (warm, median of $STARTS): ${median} ms  [all: ${times[*]}]  target < 400 ms: $(verdict $(( median < 400 )))"
echo "idle CPU over ${IDLE} s: ${cpu} % of a core  target < 0.5 %: $(verdict $(awk -v c="$cpu" 'BEGIN{print (c < 0.5)}'))"
echo "resident memory: ${rss_mb} MB (peak ${hwm_mb} MB)  target < 80 MB: $(verdict $(awk -v r="$rss_mb" 'BEGIN{print (r < 80)}'))"
