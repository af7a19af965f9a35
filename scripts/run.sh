#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on its built-in
# defaults against the local stand-in service (started here unless
# something already answers on its address, and stopped when the program
# ends). Arguments go to the program (a .fnk or .trd file, -D).
#
# With no display it says so and walks the whole road without windows: a
# fresh data root, registration, today's download kept in the diary, and
# today's Fennock drawn into today.png.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages
private_runtime_dir
configure_and_build_targets vantrelle-tool vantrelle-service vantrelle_default_content
BIN="$BUILD_DIR/bin"
ADDRESS="127.0.0.1:8402"

SERVICE_PID=""
cleanup() { if [ -n "$SERVICE_PID" ]; then kill "$SERVICE_PID" 2>/dev/null || true; wait "$SERVICE_PID" 2>/dev/null || true; fi; }
trap cleanup EXIT

answers() { curl -s -o /dev/null --max-time 2 --noproxy '*' "http://$ADDRESS/"; }

start_service() {
  if answers; then
    echo "== a service already answers on http://$ADDRESS; using it"
    return 0
  fi
  "$BIN/vantrelle-service" --listen "$ADDRESS" &
  SERVICE_PID=$!
  for _ in $(seq 1 50); do
    if answers; then
      echo "== stand-in service on http://$ADDRESS (pid $SERVICE_PID)"
      return 0
    fi
    if ! kill -0 "$SERVICE_PID" 2>/dev/null; then break; fi
    sleep 0.2
  done
  echo "The stand-in service did not start." >&2
  exit 1
}

start_service

HAS_DISPLAY=""
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then HAS_DISPLAY=1; fi
if [ -n "$HAS_DISPLAY" ] && [ -x "$BIN/vantrelle" ] && [ -f "$BUILD_DIR/share/vantrelle/VantrelleRes.rcc" ]; then
  echo "== starting Vantrelle 2002 (the icon appears on the desktop; its menu ends the program)"
  set +e
  "$BIN/vantrelle" "$@"
  status=$?
  set -e
  echo "== Vantrelle 2002 ended (exit status $status)"
  exit $status
fi

if [ -z "$HAS_DISPLAY" ]; then
  echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): walking the road without windows."
else
  echo "The program's picture library is not built yet: walking the road without windows."
fi

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
HOME_DIR="$ROOT/out/home"
DATA_ROOT="$HOME_DIR/fennock"
PICTURE="$ROOT/today.png"
rm -rf "$HOME_DIR"
mkdir -p "$HOME_DIR"

echo "== a fresh data root in $DATA_ROOT"
"$BIN/vantrelle-tool" install-data --data-home "$HOME_DIR" >/dev/null
echo "== registering with the stand-in service"
"$BIN/vantrelle-tool" net register --data "$DATA_ROOT" --sex 1 --age 2
echo "== downloading today's Fennock and keeping it in the diary"
"$BIN/vantrelle-tool" net download --keep --data "$DATA_ROOT" 2>/dev/null
echo "== drawing the kept Fennock"
"$BIN/vantrelle-tool" picture --data "$DATA_ROOT" --out "$PICTURE"
echo
echo "Today's Fennock is in $PICTURE (data root: $DATA_ROOT)."
