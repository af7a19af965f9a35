#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Extra arguments go to cmake (for example -DVANTRELLE_SANITIZE=ON).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages
private_runtime_dir
configure_and_build "$@"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${JOBS:-$(nproc)}"
