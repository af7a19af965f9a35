#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on its built-in
# defaults against the local stand-in service. Until the windows are built
# it walks the whole road without them: a fresh data root, the stand-in
# service, registration, today's download kept in the diary, and today's
# Fennock drawn into today.png.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages
private_runtime_dir
configure_and_build_targets vantrelle-tool vantrelle-service vantrelle_default_content
BIN="$BUILD_DIR/bin"
ADDRESS="127.0.0.1:8402"

SERVICE_PID=""
cleanup() { if [ -n "$SERVICE_PID" ]; then kill "$SERVICE_PID" 2>/dev/null || true; wait "$SERVICE_PID" 2>/dev/null || true; fi; }
trap cleanup EXIT

start_service() {
  if curl -s -o /dev/null --noproxy '*' "http://$ADDRESS/"; then
    echo "Something already answers on $ADDRESS; stop it first (the stand-in service must own that address)." >&2
    exit 1
  fi
  "$BIN/vantrelle-service" --listen "$ADDRESS" &
  SERVICE_PID=$!
  for _ in $(seq 1 50); do
    if curl -s -o /dev/null --noproxy '*' "http://$ADDRESS/"; then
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

if [ -x "$BIN/vantrelle" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: starting under a virtual X server (xvfb-run)."
    xvfb-run -a "$BIN/vantrelle" "$@"
  else
    "$BIN/vantrelle" "$@"
  fi
  exit $?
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
