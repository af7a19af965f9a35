#!/bin/sh
# Runs the collection benchmarks and prints their medians, and the ratio of
# reading and unpacking the 20 MB package to copying the same file with cp
# on the same disk in the same run.
#
# usage: bench/collection_vs_cp.sh [BUILD_DIR] [SCRATCH_DIR] [REPETITIONS]
#   BUILD_DIR    holds bin/bench_collection (default: build)
#   SCRATCH_DIR  folder for the package, the unpacked items and the copy
#                (default: BUILD_DIR, that is the disk the build is on)
#   REPETITIONS  runs of each benchmark the medians are taken over (default 9)
set -eu

build=${1:-build}
scratch=${2:-$build}
reps=${3:-9}
bench="$build/bin/bench_collection"
[ -x "$bench" ] || { echo "no $bench: build the bench_collection target first" >&2; exit 2; }
command -v jq >/dev/null || { echo "jq is needed to read the benchmark's JSON: apt-get install jq" >&2; exit 2; }
mkdir -p "$scratch"

json=$(mktemp)
trap 'rm -f "$json"' EXIT
VANTRELLE_BENCH_DIR="$scratch" "$bench" --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$json"

median() {
    jq -r --arg name "$1_median" \
        '.benchmarks[] | select(.name == $name or .name == ($name | sub("_median$"; "/real_time_median"))) | "\(.real_time) \(.time_unit) wall, \(.cpu_time) \(.time_unit) cpu of this process"' \
        "$json" | head -n 1
}

echo "medians over $reps runs (scratch folder $scratch; load average $(cut -d" " -f1 /proc/loadavg)):"
for name in BM_ReadAndUnpackPackage BM_WriteItemFoldersOnly BM_CopyPackageWithCp BM_LoadCategoryIndex20000 \
            BM_LoadIndexAndBuildList5000 BM_GetMonthCached BM_GetMonthFromDayFiles; do
    printf '  %-32s %s\n' "$name" "$(median "$name")"
done

unpack=$(median BM_ReadAndUnpackPackage | cut -d' ' -f1)
copy=$(median BM_CopyPackageWithCp | cut -d' ' -f1)
layout=$(median BM_WriteItemFoldersOnly | cut -d' ' -f1)
awk -v u="$unpack" -v c="$copy" -v l="$layout" 'BEGIN {
    r = u / c
    printf "read and unpack / cp = %.2f (target at most 1.50): %s\n", r, (r <= 1.5 ? "met" : "NOT met")
    printf "writing the item folders alone / cp = %.2f\n", l / c
    printf "read and unpack / writing the item folders alone = %.2f\n", u / l
}'
