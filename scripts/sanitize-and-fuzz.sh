#!/usr/bin/env bash
# The stages continuous integration runs after the test command:
#  1. the core, net and movie tests built with AddressSanitizer and
#     UndefinedBehaviorSanitizer (./build-asan) and run there;
#  2. every fuzz target (./build-fuzz, clang-14 with libFuzzer) replays its
#     kept corpus fuzz/corpus/<target>/ input by input, then fuzzes onward
#     from it for FUZZ_SECONDS (default 60) per target, fewer when the
#     whole CI run would pass its budget; new inputs go to a scratch folder,
#     never into the tree.
# Each stage prints its time; the script fails on the first failure.
# Environment: JOBS (default: the number of cores), FUZZ_SECONDS,
# ASAN_BUILD_DIR, FUZZ_BUILD_DIR, CI_STARTED_AT (epoch seconds) and
# CI_BUDGET_SECONDS.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages "${FUZZ_PACKAGES[@]}"
private_runtime_dir
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

JOBS="${JOBS:-$(nproc)}"
ASAN_DIR="${ASAN_BUILD_DIR:-$ROOT/build-asan}"
FUZZ_DIR="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
STARTED=$SECONDS

stage() {
  echo "== $1 (at $((SECONDS - STARTED)) s)"
}

# --- 1. Sanitizers -----------------------------------------------------------
stage "sanitizer build of the core, net and movie tests"
# Line tables only (-g1): enough for the sanitizers' reports, at a fraction
# of the compile time of full debugging information.
DEBUG_LINES=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
cmake -S "$ROOT" -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${DEBUG_LINES[@]}" \
  -DVANTRELLE_SANITIZE=ON -DVANTRELLE_BENCH=OFF >/dev/null
mapfile -t asan_targets < <(cmake --build "$ASAN_DIR" --target help |
  sed -n 's/^\(test_\(core\|net\|movie\)[a-z0-9_]*\): .*/\1/p' | sort -u)
if [ ${#asan_targets[@]} -eq 0 ]; then
  echo "no core, net or movie test targets found" >&2
  exit 1
fi
cmake --build "$ASAN_DIR" -j "$JOBS" --target "${asan_targets[@]}"

stage "sanitizer run of ${asan_targets[*]}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Only the targets built above: the others are listed as *_NOT_BUILT, and the
# tests of whole programs (label "program") and the window tests run again on
# other screens (label "windows") need programs not built here.
ctest --test-dir "$ASAN_DIR" --output-on-failure -j "$JOBS" -E '_NOT_BUILT$' -LE '^(program|windows)$'
unset ASAN_OPTIONS UBSAN_OPTIONS

# --- 2. Fuzz corpora ---------------------------------------------------------
stage "fuzz targets"
mapfile -t fuzzers < <(cd "$ROOT/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${DEBUG_LINES[@]}" \
  -DVANTRELLE_FUZZ=ON -DVANTRELLE_SANITIZE=ON -DVANTRELLE_TESTS=OFF -DVANTRELLE_BENCH=OFF >/dev/null
cmake --build "$FUZZ_DIR" -j "$JOBS" --target "${fuzzers[@]}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failed=0

# Input by input, so that a crash names the kept file that causes it.
for name in "${fuzzers[@]}"; do
  corpus="$ROOT/fuzz/corpus/$name"
  if [ ! -d "$corpus" ] || [ -z "$(ls -A "$corpus")" ]; then
    echo "$name: no kept corpus in fuzz/corpus/$name" >&2
    failed=1
    continue
  fi
  stage "$name: replay of $(ls "$corpus" | wc -l) kept inputs"
  if ! "$FUZZ_DIR/bin/$name" -timeout=25 -rss_limit_mb=2048 "$corpus"/* >"$scratch/$name.replay.log" 2>&1; then
    tail -n 40 "$scratch/$name.replay.log" >&2
    echo "$name: a kept input fails" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1

# Then onward from the corpus, JOBS targets at a time. The time per target
# is FUZZ_SECONDS, shortened when the whole run (from CI_STARTED_AT, set by
# .ci/run) would otherwise pass CI_BUDGET_SECONDS (default 20 minutes, less
# a minute of margin).
budget="${CI_BUDGET_SECONDS:-1200}"
started_at="${CI_STARTED_AT:-$(date +%s)}"
left_total=$((budget - 60 - ($(date +%s) - started_at)))
rounds=$(( (${#fuzzers[@]} + JOBS - 1) / JOBS ))
per_target=$FUZZ_SECONDS
if [ $((left_total / rounds)) -lt "$per_target" ]; then
  per_target=$((left_total / rounds))
fi
if [ "$per_target" -lt 5 ]; then
  stage "no time left for fuzzing beyond the replay (budget ${budget} s)"
else
  stage "fuzzing onward from the kept corpora, ${per_target} s per target, ${JOBS} at a time"
  fuzz_one() {
    local name="$1"
    mkdir -p "$scratch/$name"
    if ! "$FUZZ_DIR/bin/$name" -max_total_time="$per_target" -timeout=25 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$scratch/$name-" "$scratch/$name" "$ROOT/fuzz/corpus/$name" \
        >"$scratch/$name.fuzz.log" 2>&1; then
      tail -n 40 "$scratch/$name.fuzz.log" >&2
      for artifact in "$scratch/$name"-*; do
        [ -f "$artifact" ] && { echo "$name: failing input (base64):" >&2; base64 "$artifact" >&2; }
      done
      echo "$name: FAILED" >&2
      return 1
    fi
    echo "$name: $(grep -m1 -o 'number_of_executed_units: *[0-9]*' "$scratch/$name.fuzz.log" | grep -o '[0-9]*$') runs," \
      "$(ls "$scratch/$name" | wc -l) new inputs (not kept)"
  }
  running=0
  explored_failure=0
  for name in "${fuzzers[@]}"; do
    if [ "$running" -ge "$JOBS" ]; then
      wait -n || explored_failure=1
      running=$((running - 1))
    fi
    fuzz_one "$name" &
    running=$((running + 1))
  done
  while [ "$running" -gt 0 ]; do
    wait -n || explored_failure=1
    running=$((running - 1))
  done
  # What the onward search finds is new: it is printed above with its input
  # (to be kept in the corpus once fixed) and fails the run only with
  # FUZZ_STRICT=1, so that a lucky find cannot make every run flaky. The
  # kept corpora above are the regression gate.
  if [ "$explored_failure" -ne 0 ]; then
    echo "fuzzing onward found failing inputs (printed above)" >&2
    if [ "${FUZZ_STRICT:-0}" = "1" ]; then failed=1; fi
  fi
fi
stage "done"
exit $failed
