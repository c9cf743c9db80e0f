#!/usr/bin/env bash
# Runs the web build in headless Chromium with the desktop program's options, and exits
# with the program's exit code.
#
#   tools/web/run.sh [runner options] [--] [program options]
#   tools/web/run.sh --level town --deterministic --frames 400 --screenshot 400:shots/town.png
#   tools/web/run.sh --timeout 120 --press 3000:Enter --input play.txt --frames 3600
#   tools/web/run.sh --without-isolation            (the page's message; exit code 3)
#
# The page's folder (--dir; default dist/Talvenne-web, else build-web/web) is served on
# 127.0.0.1 with the cross-origin isolation headers the program's threads need, and
# Chromium (headless, WebGL 2 through SwiftShader) runs it with autostart=1, driven over
# the DevTools protocol. The page's console is printed on stdout line by line. Files
# named by --input and --editor-script (and a --data folder) are copied into the
# program's file system under /host/N/ before main; --screenshot N:PATH pictures are
# copied back to PATH after it stops.
#
# Runner options: --dir DIR, --timeout S (default 600), --start-timeout S (default 180),
# --without-isolation, --press WHEN:KEY (milliseconds after main started, or "90f" for
# animation frames; Enter, Escape, Space, ArrowDown, a, Shift+a, F1...), --page-screenshot
# FILE, --click (no autostart: check that it waits for "Click to play", then click),
# --keep (leave the browser running until Ctrl-C), --profile DIR (a browser profile
# kept between runs, with /persistent's IndexedDB), --port N, --verbose.
# "tools/web/run.sh --help" shows them all and the exit codes (134 crash or abort,
# 124 time-out, 125 never started, 3 cannot run in this browser/server).
#
# The browser, the server and the temporary folder go away on every exit, Ctrl-C too.
set -euo pipefail
exec python3 "$(cd "$(dirname "$0")" && pwd)/run.py" "$@"
