#!/usr/bin/env bash
# Serves the web build on this machine, for a browser on it.
#
#   tools/web/serve.sh [--port N] [--without-isolation] [DIR]
#
# DIR is the page's folder (default dist/Talvenne-web, made by tools/web/build.sh
# --package; build-web/web after a build without it). It is served at
# http://127.0.0.1:N/ (default port 8000) with the two headers the game's threads need
# ("Cross-Origin-Opener-Policy: same-origin", "Cross-Origin-Embedder-Policy:
# require-corp") and WebAssembly as application/wasm. --without-isolation leaves the
# headers out, to see what the page says then. Ctrl-C stops it.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
case "${1:-}" in
  -h | --help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
esac
exec python3 "$root/tools/web/serve.py" "$@"
