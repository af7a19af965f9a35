#!/bin/sh
# Compares the program's download transport with the curl program against
# the same loopback server in the same run, and measures the transport's
# peak resident memory for a 5 MB and a 50 MB download.
#
#   bench/net_vs_curl.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR defaults to ./build (it must hold bin/bench_net); ROUNDS (default
# 5) downloads of 50 MB are made with each client, alternating, and the
# median times are compared.
set -eu

build=${1:-build}
rounds=${2:-5}
bench="$build/bin/bench_net"
[ -x "$bench" ] || { echo "net_vs_curl: $bench is missing (build the bench_net target)" >&2; exit 2; }
command -v curl >/dev/null || { echo "net_vs_curl: the curl program is missing" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "net_vs_curl: /usr/bin/time is missing" >&2; exit 2; }

work=$(mktemp -d)
pids=""
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

big=$((50 * 1024 * 1024))
small=$((5 * 1024 * 1024))

# Two servers on free ports: 50 MB and 5 MB answers.
"$bench" serve 0 "$big" >"$work/port-big" &
pids="$pids $!"
"$bench" serve 0 "$small" >"$work/port-small" &
pids="$pids $!"
for f in port-big port-small; do
    i=0
    while [ ! -s "$work/$f" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
done
path=/fennock/sys/cgi-bin/download_daily_data.cgi
url_big="http://127.0.0.1:$(cat "$work/port-big")$path"
url_small="http://127.0.0.1:$(cat "$work/port-small")$path"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/ours"
: >"$work/curl"
n=0
while [ $n -lt "$rounds" ]; do
    "$bench" fetch "$url_big" "$work/ours.fnk" | awk '{ print $2 }' >>"$work/ours"
    curl -s --noproxy '*' -o "$work/curl.fnk" -w '%{time_total}\n' \
        -H 'Content-Type: application/x-www-form-urlencoded' --data 'client_id=0123456789ABCDEF01' \
        "$url_big" >>"$work/curl"
    n=$((n + 1))
done
# curl keeps the first line in its file; ours writes only the package.
[ "$(stat -c %s "$work/ours.fnk")" -eq "$big" ] || { echo "net_vs_curl: our download is incomplete" >&2; exit 1; }
[ "$(stat -c %s "$work/curl.fnk")" -eq $((big + 3)) ] || { echo "net_vs_curl: curl's download is incomplete" >&2; exit 1; }

ours=$(median <"$work/ours")
theirs=$(median <"$work/curl")
echo "50 MB over loopback, median of $rounds:"
awk -v o="$ours" -v c="$theirs" -v b="$big" 'BEGIN {
    printf "  transport %.3f s (%.0f MB/s)\n", o, b / o / 1048576
    printf "  curl      %.3f s (%.0f MB/s)\n", c, b / c / 1048576
    printf "  throughput ratio transport/curl: %.2f (target >= 0.90)\n", c / o
}'

rss() { /usr/bin/time -f '%M' "$bench" fetch "$1" "$work/rss.fnk" 2>&1 >/dev/null | tail -n 1; }
rss_small=$(rss "$url_small")
rss_big=$(rss "$url_big")
echo "peak resident memory: 5 MB download ${rss_small} KiB, 50 MB download ${rss_big} KiB"
awk -v s="$rss_small" -v b="$rss_big" 'BEGIN {
    printf "  difference %d KiB (target within 2048 KiB)\n", b - s
}'
