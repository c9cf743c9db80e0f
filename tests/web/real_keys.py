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
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from playthrough import (DESKTOP_CHANNEL, DESKTOP_PIXELS, ROOT, differing_pixels, make_data,  # noqa: E402
                         page_test_options, read_png, run_page)


def main():
    options, work = page_test_options(__doc__, "web_real_keys")
    data = make_data(work)
    picture = os.path.join(work, "entered.png")
    # One frame per animation frame of the page (about 60 a second): frame 1200 comes
    # well after the second press.
    run_page(["--dir", options.dir, "--timeout", "600",
               "--press", "4000:Enter", "--press", "8000:Enter", "--",
               "--data", data, "--level", "Assets/Levels/Main Menu.lumora",
               "--frames", "1200", "--screenshot", f"1200:{picture}"], "the main menu with two presses")
    reference = os.path.join(ROOT, "tests/web/playthrough/book01_intro1.png")
    differing = differing_pixels(read_png(reference), read_png(picture), DESKTOP_CHANNEL)
    print(f"{differing} pixels differ from {reference} beyond {DESKTOP_CHANNEL}")
    if differing > DESKTOP_PIXELS:
        print(f"the two Enter presses did not enter Book 01: the picture drawn is {picture}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
