#!/usr/bin/env python3
"""Real key presses sent through Chromium reach the game: Enter twice from the main menu
enters Book 01.

    real_keys.py --work DIR [--dir PAGE_DIR]

The page runs the main menu (480 x 270, no input script, in real time as a player has
it) in headless Chromium and gets two real Enter presses from the browser (DevTools' key
events, as a keyboard gives them), four and eight seconds after the program started: the
first opens the book choice, the second enters Book 01, whose first picture of the story
so far then stays on the page. That picture is compared with the browser's
reference of the same moment of the scripted playthrough (tests/web/playthrough/
book01_intro1.png), within the loose tolerance of a comparison with the desktop: the
presses land on frames that depend on the browser's pace, not on a script.
"""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from playthrough import DESKTOP_CHANNEL, DESKTOP_PIXELS, ROOT, differing_pixels, make_data, read_png  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--work", required=True)
    parser.add_argument("--dir", default=os.path.join(ROOT, "build-web/web"))
    options = parser.parse_args()
    work = os.path.abspath(options.work)
    if os.path.basename(work) != "web_real_keys":
        raise SystemExit("the work folder must be named web_real_keys")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    data = make_data(work)
    picture = os.path.join(work, "entered.png")
    # One frame per animation frame of the page (about 60 a second): frame 1200 comes
    # well after the second press.
    command = [os.path.join(ROOT, "tools/web/run.sh"), "--dir", options.dir, "--timeout", "600",
               "--press", "4000:Enter", "--press", "8000:Enter", "--",
               "--data", data, "--level", "Assets/Levels/Main Menu.lumora",
               "--frames", "1200", "--screenshot", f"1200:{picture}"]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        print(result.stdout[-4000:])
        raise SystemExit(f"the page ended with {result.returncode}")
    reference = os.path.join(ROOT, "tests/web/playthrough/book01_intro1.png")
    differing = differing_pixels(read_png(reference), read_png(picture), DESKTOP_CHANNEL)
    print(f"{differing} pixels differ from {reference} beyond {DESKTOP_CHANNEL}")
    if differing > DESKTOP_PIXELS:
        print(f"the two Enter presses did not enter Book 01: the picture drawn is {picture}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
