# Shared by the run and test scripts: installs what a fresh Debian 12
# machine lacks, then configures and builds into ./build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev
  libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-ipafont-gothic xvfb xauth curl
  xdotool x11-utils procps jq
  libboost-dev chromium
  liblzma-dev
  libavcodec-dev libavutil-dev
  scdoc desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl dpkg-dev fakeroot file lintian groff-base
)

# Only the fuzz targets need clang (scripts/sanitize-and-fuzz.sh).
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

# Installs PACKAGES and the extra packages named as arguments, when missing.
install_missing_packages() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

private_runtime_dir() {
  if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "${XDG_RUNTIME_DIR}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
    export XDG_RUNTIME_DIR="/tmp/vantrelle-runtime-$(id -u)"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
  fi
}

# Optimised without debugging information, which takes a third of the
# compile time (the sanitizer build of scripts/sanitize-and-fuzz.sh keeps it
# for its reports).
BUILD_TYPE_ARGS=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG")

configure_and_build() {
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja "${BUILD_TYPE_ARGS[@]}" "$@"
  cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}"
}

# Configures, then builds only the named targets (and the targets that
# exist among the optional ones).
configure_and_build_targets() {
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja "${BUILD_TYPE_ARGS[@]}" >/dev/null
  local targets=("$@")
  if cmake --build "$BUILD_DIR" --target help | grep -q '^vantrelle: '; then targets+=(vantrelle); fi
  cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
}
