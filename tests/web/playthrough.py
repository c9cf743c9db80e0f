#!/usr/bin/env python3
"""A book's recorded input replayed by the web build in headless Chromium.

    playthrough.py --book book01 --until FRAME --work DIR [--update] [--dir PAGE_DIR]

The book's script (tests/game/<book>.input, the one the desktop replays) is played from
the main menu by tools/web/run.sh, in a window of 480 x 270 and the frame time the game
ships with, up to FRAME. The pictures at the frames the desktop's playthrough takes (up
to FRAME) must match the browser's own references (tests/web/playthrough/: Chromium
draws with SwiftShader, not llvmpipe), within the desktop test's tolerance, and must show
the same moment as the desktop's references (tests/e2e/playthrough/) within a looser
one: a difference beyond rasterisation (a page turning on another frame, an object
elsewhere) fails there. The program must end with status 0, with no asset reported
missing on the console. --update writes the browser's references instead of comparing (look at them).
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WIDTH, HEIGHT = 480, 270
# Against the browser's own references: the desktop playthrough's tolerance.
OWN_CHANNEL, OWN_PIXELS = 3, WIDTH * HEIGHT // 500
# Against the desktop's references: edges of text and texels drawn by another
# rasteriser differ; the scene itself must be the same.
DESKTOP_CHANNEL, DESKTOP_PIXELS = 48, WIDTH * HEIGHT * 3 // 100


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB/RGBA PNGs are read")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        if channels == 4:
            line = bytearray(b for j in range(0, stride, 4) for b in line[j:j + 3])
        rows.append(bytes(line))
    return width, height, rows


def differing_pixels(a, b, channel_tolerance):
    (wa, ha, ra), (wb, hb, rb) = a, b
    if (wa, ha) != (wb, hb):
        return wa * ha
    count = 0
    for row_a, row_b in zip(ra, rb):
        if row_a == row_b:
            continue
        for x in range(0, len(row_a), 3):
            if (abs(row_a[x] - row_b[x]) > channel_tolerance or abs(row_a[x + 1] - row_b[x + 1]) > channel_tolerance
                    or abs(row_a[x + 2] - row_b[x + 2]) > channel_tolerance):
                count += 1
    return count


def desktop_shots(book):
    """The (frame, file) pairs the desktop's playthrough of `book` takes."""
    source = open(os.path.join(ROOT, "tests/e2e/PlaythroughTest.cpp"), encoding="utf-8").read()
    call = re.search(r'Replay\(\s*"%s".*?\}\}\);' % re.escape(book), source, re.S)
    if not call:
        raise SystemExit(f"no playthrough of {book} in tests/e2e/PlaythroughTest.cpp")
    return [(int(frame), name) for frame, name in re.findall(r'\{(\d+), "([^"]+)"\}', call.group(0)) if int(frame) > 0]


def shipped_frame_time():
    config = open(os.path.join(ROOT, "data/LumoraLib/GameConfig.config"), encoding="utf-8").read()
    return re.search(r'<FPS type="float">([^<]+)</FPS>', config).group(1)


def page_test_options(description, folder_name):
    """The options of a browser test that needs a page folder and a fresh work folder
    named `folder_name` (emptied here): (options, absolute work folder)."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--work", required=True, help="a folder of this test's own (emptied)")
    parser.add_argument("--dir", default=os.path.join(ROOT, "build-web/web"), help="the page's folder")
    options = parser.parse_args()
    work = os.path.abspath(options.work)
    if os.path.basename(work) != folder_name:
        raise SystemExit("the work folder must be named " + folder_name)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    return options, work


def run_page(command, what):
    """Runs tools/web/run.sh with `command` (its arguments); its output, or the end of it
    and an exit when the page did not end with status 0."""
    result = subprocess.run([os.path.join(ROOT, "tools/web/run.sh")] + command, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        print(result.stdout[-4000:])
        raise SystemExit(f"{what}: the page ended with {result.returncode}")
    return result.stdout


def make_data(work):
    """A data folder in `work`: the game's, with a window of the references' size."""
    data = os.path.join(work, "data")
    shutil.copytree(os.path.join(ROOT, "data/LumoraLib"), os.path.join(data, "LumoraLib"),
                    ignore=shutil.ignore_patterns("LumoraEngine.log", "EngineConfig.config"))
    shutil.copytree(os.path.join(ROOT, "data/Assets"), os.path.join(data, "Assets"), copy_function=os.link)
    with open(os.path.join(data, "LumoraLib/GameConfig.config"), "w", encoding="utf-8") as f:
        f.write('<Serialiser type="GameConfig">\n<Title type="std::string">Test</Title>\n'
                f'<Resolution type="Vector2">\n<X type="float">{WIDTH}.000000</X>\n<Y type="float">{HEIGHT}.000000</Y>\n'
                f'</Resolution>\n<WindowSize type="Vector2">\n<X type="float">{WIDTH}.000000</X>\n'
                f'<Y type="float">{HEIGHT}.000000</Y>\n</WindowSize>\n'
                '<RunInBackground type="bool">1</RunInBackground>\n<RunInFullScreen type="bool">0</RunInFullScreen>\n'
                f'<FPS type="float">{shipped_frame_time()}</FPS>\n<DefaultLevel type="std::string"></DefaultLevel>\n'
                '<GameIcon type="std::string"></GameIcon>\n</Serialiser>')
    return data


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--book", required=True)
    parser.add_argument("--until", type=int, required=True, help="the last frame played")
    parser.add_argument("--work", required=True, help="a folder of this test's own (emptied)")
    parser.add_argument("--dir", default=os.path.join(ROOT, "build-web/web"), help="the page's folder")
    parser.add_argument("--update", action="store_true")
    options = parser.parse_args()

    shots = [(frame, name) for frame, name in desktop_shots(options.book) if frame <= options.until]
    work = os.path.abspath(options.work)
    if os.path.basename(work) != "web_playthrough_" + options.book:
        raise SystemExit("the work folder must be named web_playthrough_" + options.book)
    shutil.rmtree(work, ignore_errors=True)
    data = make_data(work)
    pictures = os.path.join(work, "pictures")
    command = [os.path.join(ROOT, "tools/web/run.sh"), "--dir", options.dir, "--timeout", "1500", "--",
               "--data", data, "--deterministic", "--level", "Assets/Levels/Main Menu.lumora",
               "--input", os.path.join(ROOT, "tests/game", options.book + ".input"), "--frames", str(options.until)]
    for frame, name in shots:
        command += ["--screenshot", f"{frame}:{os.path.join(pictures, name)}"]
    print(" ".join(command), flush=True)
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    output = run.stdout
    failures = []
    if run.returncode != 0:
        print(output)
        raise SystemExit(f"the web build ended with {run.returncode}")
    missing = [l for l in output.splitlines() if "not found" in l and not l.startswith("[chromium]")]
    if missing:
        failures.append("an asset was not found: " + missing[0])

    own_folder = os.path.join(ROOT, "tests/web/playthrough")
    for frame, name in shots:
        actual_path = os.path.join(pictures, name)
        if not os.path.exists(actual_path):
            failures.append(f"frame {frame}: no picture {name}")
            continue
        actual = read_png(actual_path)
        own = os.path.join(own_folder, name if name.startswith(options.book + "_") else f"{options.book}_{name}")
        if options.update:
            os.makedirs(own_folder, exist_ok=True)
            shutil.copyfile(actual_path, own)
            print("updated", own)
        elif not os.path.exists(own):
            failures.append(f"frame {frame}: no reference {own}")
        else:
            differing = differing_pixels(read_png(own), actual, OWN_CHANNEL)
            if differing > OWN_PIXELS:
                failures.append(f"frame {frame}: {differing} pixels differ from {own}; drawn: {actual_path}")
        desktop = os.path.join(ROOT, "tests/e2e/playthrough", name)
        differing = differing_pixels(read_png(desktop), actual, DESKTOP_CHANNEL)
        print(f"frame {frame} {name}: {differing} pixels differ from the desktop's beyond {DESKTOP_CHANNEL}", flush=True)
        if differing > DESKTOP_PIXELS:
            failures.append(f"frame {frame}: {differing} pixels differ from the desktop's {desktop} "
                            f"(more than {DESKTOP_PIXELS}); drawn: {actual_path}")
    if failures:
        print(output[-4000:])
        print("\n".join(failures))
        return 1
    print(f"{options.book}: {len(shots)} pictures up to frame {options.until} match")
    return 0


if __name__ == "__main__":
    sys.exit(main())
