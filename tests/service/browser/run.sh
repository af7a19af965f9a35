#!/usr/bin/env bash
# Loads the stand-in service's web pages in headless Chromium (Debian's
# chromium, driven by playwright-core from npm). Usage: run.sh SERVICE WORKDIR
# The npm packages are installed with `npm ci` into WORKDIR (again only when
# the lockfile changed); screenshots go to WORKDIR/screenshots.
set -euo pipefail
SERVICE="$(realpath "$1")"
WORK="$(realpath -m "$2")"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

for tool in node npm; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (Node.js 20 or later)" >&2; exit 1; }
done
[ -x /usr/bin/chromium ] || { echo "run.sh: /usr/bin/chromium is missing (Debian package chromium)" >&2; exit 1; }
[ -x "$SERVICE" ] || { echo "run.sh: no service program at $SERVICE" >&2; exit 1; }

mkdir -p "$WORK"
cp "$HERE/package.json" "$HERE/package-lock.json" "$HERE/pages.test.mjs" "$WORK/"
if [ ! -d "$WORK/node_modules/playwright-core" ] || ! cmp -s "$HERE/package-lock.json" "$WORK/node_modules/.lock-installed"; then
  (cd "$WORK" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$HERE/package-lock.json" "$WORK/node_modules/.lock-installed"
fi
cd "$WORK"
VANTRELLE_SERVICE="$SERVICE" SCREENSHOT_DIR="$WORK/screenshots" exec node --test --test-concurrency=1 pages.test.mjs
