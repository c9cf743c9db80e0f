#!/usr/bin/env bash
# The web tools' own test: builds a small program (tools/web/selftest/hello.cpp) against
# the web prefix with the link flags the game uses, puts it beside tools/web/index.html
# as Talvenne.js and checks what tools/web/run.sh does with it in headless Chromium:
# arguments (spaces, non-ASCII, &, =) and host files reach the program, a screenshot
# comes back as the right picture, exit codes come through (0, 7, 5), an abort, an
# uncaught C++ exception and a page that never starts fail as such, a hung page
# (main thread blocked) times out, real key presses arrive as SDL key events, the
# program waits for "Click to play" unless told to start by itself, the page
# says what is missing without the isolation headers, and /persistent lasts between
# runs of one browser profile.
#
#   tools/web/selftest.sh [-j N]
#
# The prefix comes from tools/web/build.sh --deps-only (or $LUMORA_WEB_PREFIX). Work
# folder: $LUMORA_WEB_SELFTEST_DIR (default build-web/selftest). About a minute once the
# prefix exists.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
jobs="${LUMORA_JOBS:-$(nproc)}"
while [ $# -gt 0 ]; do
  case "$1" in
    -j) [ $# -ge 2 ] || { echo "-j needs a number of jobs" >&2; exit 2; }; jobs="$2"; shift ;;
    -j*) jobs="${1#-j}" ;;
    -h | --help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "unknown option: $1 (-j N)" >&2; exit 2 ;;
  esac
  shift
done

export NODE_PATH=/usr/share/nodejs
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
started=$SECONDS
if [ -n "${LUMORA_WEB_PREFIX:-}" ]; then
  prefix="$LUMORA_WEB_PREFIX"
else
  prefix="$("$root/tools/web/build.sh" --deps-only -j "$jobs" | tee /dev/stderr | sed -n 's/^prefix: //p' | tail -n 1)"
fi
[ -f "$prefix/lib/pkgconfig/sdl2.pc" ] || { echo "no web prefix at \"$prefix\"" >&2; exit 1; }

work="${LUMORA_WEB_SELFTEST_DIR:-$root/build-web/selftest}"
page="$work/page"
rm -rf "$work/out" "$work/profile" "$page"
mkdir -p "$page" "$work/data" "$work/out" "$work/empty"

# ----------------------------------------------------------------------------- the program
echo "== building the test program"
echo "preloaded" >"$work/data/readme.txt"
flags=$(PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="" pkg-config --cflags --libs sdl2 stb glm)
# shellcheck disable=SC2086
if ! ccache em++ -std=c++20 -O2 -pthread -fexceptions -Wall -Wextra "$root/tools/web/selftest/hello.cpp" \
  -o "$page/Talvenne.js" $flags \
  -sPTHREAD_POOL_SIZE=4 -sALLOW_MEMORY_GROWTH=1 -Wno-pthreads-mem-growth -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 \
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency -sEXIT_RUNTIME=1 -lidbfs.js \
  -sFORCE_FILESYSTEM=1 --preload-file "$work/data@/data" >"$work/build.log" 2>&1; then
  tail -n 30 "$work/build.log" >&2
  exit 1
fi
cp "$root/tools/web/index.html" "$page/"
cp "$root/tools/web/index.html" "$work/empty/"
echo "   $((SECONDS - started)) s"

# ----------------------------------------------------------------------------- checks
failures=0
run_output="$work/run.out"
run_errors="$work/run.err"

# run EXPECTED_CODE RUNNER_AND_PROGRAM_OPTIONS...: runs run.sh, checks its exit code.
run() {
  local expected="$1" code=0
  shift
  "$root/tools/web/run.sh" "$@" >"$run_output" 2>"$run_errors" || code=$?
  if [ "$code" -ne "$expected" ]; then
    fail "exit code $code, not $expected"
    return 1
  fi
}

fail() {
  echo "   FAILED ($current): $1" >&2
  echo "   --- stdout:" >&2
  sed 's/^/   | /' "$run_output" >&2
  echo "   --- stderr:" >&2
  sed 's/^/   | /' "$run_errors" >&2
  failures=$((failures + 1))
}

# expect FILE TEXT...: each TEXT is a whole line of FILE.
expect() {
  local file="$1" line
  shift
  for line in "$@"; do
    grep -q -x -F -e "$line" "$file" || { fail "no line \"$line\" in $(basename "$file")"; return 1; }
  done
}

# expect_in_order FILE TEXT...: the lines appear in this order.
expect_in_order() {
  local file="$1"
  shift
  python3 - "$file" "$@" <<'EOF' || { fail "the lines \"$*\" are not in this order"; return 1; }
import sys
lines = open(sys.argv[1], encoding="utf-8", errors="replace").read().split("\n")
at = 0
for wanted in sys.argv[2:]:
    try:
        at = lines.index(wanted, at) + 1
    except ValueError:
        sys.exit(1)
EOF
}

check() {
  current="$1"
  echo "   $current"
}

echo "== checks"
# A failed check is counted and the next one runs.
set +e
runner=(--dir "$page" --timeout 60)

check "arguments, an input file, a screenshot, exit code 0"
printf 'two words\nand a second line ü' >"$work/input file.txt"
if run 0 "${runner[@]}" --frames 5 --colour 200,40,10 --input "$work/input file.txt" \
  --screenshot "3:$work/out/nested/shot.png" "a b&c=d?e ü" --input=missing.txt; then
  expect "$run_output" "hello: 10 arguments" "hello: argument 9: [a b&c=d?e ü]" "hello: argument 10: [--input=missing.txt]" \
    "hello: argument 4: [200,40,10]" "hello: argument 8: [3:/out/0.png]" "hello: input /host/0/input file.txt: [two words" "and a second line ü]" \
    "hello: from a worker thread" "hello: wrote /out/0.png at frame 3" "Talvenne exited with code 0"
  # The picture: 640x360, the clear colour in the middle, the white square low on the left.
  python3 - "$work/out/nested/shot.png" <<'EOF' || fail "the screenshot is not the program's picture"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
at, chunks = 8, {}
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    chunks.setdefault(kind, b"")
    chunks[kind] += data[at + 8:at + 8 + length]
    at += 12 + length
width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
assert (width, height, depth, colour) == (640, 360, 8, 6), (width, height, depth, colour)
raw = zlib.decompress(chunks[b"IDAT"])
stride = width * 4
rows, previous = [], bytearray(stride)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for x in range(stride):
        left = line[x - 4] if x >= 4 else 0
        up, corner = previous[x], previous[x - 4] if x >= 4 else 0
        if kind == 1: line[x] = (line[x] + left) & 255
        elif kind == 2: line[x] = (line[x] + up) & 255
        elif kind == 3: line[x] = (line[x] + (left + up) // 2) & 255
        elif kind == 4:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
    rows.append(line)
    previous = line
pixel = lambda x, y: tuple(rows[y][x * 4:x * 4 + 4])
assert pixel(width // 2, height // 2) == (200, 40, 10, 255), pixel(width // 2, height // 2)
# The square covers x 80..240, y 45..135 from the bottom: rows 225..315 from the top.
assert pixel(160, height - 90) == (255, 255, 255, 255), pixel(160, height - 90)
assert pixel(160, 90) == (200, 40, 10, 255), pixel(160, 90)
EOF
fi

check "without autostart the program waits for \"Click to play\""
run 0 "${runner[@]}" --click --frames 2 && expect "$run_output" "Talvenne exited with code 0"

check "a --data folder (more files than the page's address holds: the file list)"
rm -rf "$work/data folder"
mkdir -p "$work/data folder/sub/deeper"
for n in $(seq 1 24); do echo "file $n" >"$work/data folder/sub/f$n.txt"; done
printf 'deep ü' >"$work/data folder/sub/deeper/last one.txt"
run 0 "${runner[@]}" --frames 2 --data "$work/data folder" --input "/host/0/sub/deeper/last one.txt" &&
  expect "$run_output" "hello: argument 4: [/host/0]" "hello: input /host/0/sub/deeper/last one.txt: [deep ü]"

check "a non-zero exit code"
run 7 "${runner[@]}" --frames 2 --exit-code 7 && expect "$run_output" "Talvenne exited with code 7"

check "an abort"
run 134 "${runner[@]}" --frames 50 --abort-at 2 &&
  expect "$run_output" "hello: aborting at frame 2" &&
  { grep -q "^run.sh: the program crashed: " "$run_errors" || fail "no crash message"; }

check "an uncaught C++ exception"
run 134 "${runner[@]}" --frames 50 --throw-at 2 &&
  { grep -q "^run.sh: the program crashed: " "$run_errors" || fail "no crash message"; }

check "key presses"
run 5 "${runner[@]}" --press 500:Escape --press 900:ArrowDown --press 1300:Shift+a --press 5f:Enter \
  --press 1700:Space --keys 6 --exit-code 5 &&
  expect_in_order "$run_output" "key down: Escape" "key up: Escape" "key down: Down" "key up: Down" \
    "key down: Left Shift" "key down: A" "key up: A" "key up: Left Shift" "key down: Space" &&
  expect "$run_output" "key down: Return" "key up: Return"

check "a hung page (main thread blocked)"
run 124 --dir "$page" --timeout 10 --block-at 3 &&
  expect "$run_output" "hello: blocking at frame 3" &&
  { grep -q "did not stop within 10 s (taken as hung; the page has not answered" "$run_errors" || fail "no time-out message"; }

check "no cross-origin isolation"
run 3 "${runner[@]}" --without-isolation --frames 2 &&
  { grep -q "Cross-Origin-Opener-Policy: same-origin" "$run_errors" || fail "the page did not name the headers"; } &&
  { ! grep -q "hello:" "$run_output" || fail "the program ran without isolation"; }

check "a page that cannot start (no Talvenne.js)"
run 125 --dir "$work/empty" --timeout 60 --frames 2 &&
  { grep -q "Talvenne.js could not be loaded" "$run_errors" || fail "no message about Talvenne.js"; }

check "/persistent lasts between runs of one profile"
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
persistent=("${runner[@]}" --profile "$work/profile" --port "$port" --count-runs /persistent/hello/runs --frames 30)
run 0 "${persistent[@]}" && expect "$run_output" "hello: runs before this one: 0" &&
  run 0 "${persistent[@]}" && expect "$run_output" "hello: runs before this one: 1"

echo "== $failures failed, $((SECONDS - started)) s"
[ "$failures" -eq 0 ]
