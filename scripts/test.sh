#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Extra arguments go to cmake (for example -DVANTRELLE_SANITIZE=ON).
# Each step prints the seconds it took.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
STARTED=$SECONDS
install_missing_packages
echo "== packages ready after $((SECONDS - STARTED)) s"
private_runtime_dir
configure_and_build "$@"
echo "== built after $((SECONDS - STARTED)) s"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${JOBS:-$(nproc)}"
echo "== tested after $((SECONDS - STARTED)) s"
