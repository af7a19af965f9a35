#!/usr/bin/env bash
# Installs what is missing, builds, starts the local stand-in service and
# the program on its built-in defaults.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages
private_runtime_dir
configure_and_build
BIN="$BUILD_DIR/bin"

SERVICE_PID=""
cleanup() { if [ -n "$SERVICE_PID" ]; then kill "$SERVICE_PID" 2>/dev/null || true; fi; }
trap cleanup EXIT

if [ -x "$BIN/vantrelle-service" ]; then
  "$BIN/vantrelle-service" --listen 127.0.0.1:8402 &
  SERVICE_PID=$!
  echo "stand-in service on http://127.0.0.1:8402 (pid $SERVICE_PID)"
fi

if [ -x "$BIN/vantrelle" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: starting under a virtual X server (xvfb-run)."
    xvfb-run -a "$BIN/vantrelle" "$@"
  else
    "$BIN/vantrelle" "$@"
  fi
else
  echo "The windows are not built yet; what exists:"
  "$BIN/vantrelle-tool" help
  if [ -n "$SERVICE_PID" ]; then wait "$SERVICE_PID"; fi
fi
