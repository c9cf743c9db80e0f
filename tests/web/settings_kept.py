#!/usr/bin/env python3
"""The player's settings survive a reload of the page.

    settings_kept.py --work DIR [--dir PAGE_DIR]

Three runs of the shipped page in headless Chromium (tools/web/run.sh), the first two in
one browser profile and on one port (the browser keeps storage per origin): the first
lowers the volume in the main menu's Settings by keys and quits through the quit prompt's
Yes; the second, a new page in the same profile, opens Settings and must show what the
first left there (the settings file lives in the browser's storage,
/persistent/talvenne). The third, in a fresh profile, must show the default volume
instead, so the comparison sees the difference it is looking for.
"""
import os
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from playthrough import differing_pixels, page_test_options, read_png, run_page  # noqa: E402

DOWN, LEFT, RIGHT, RETURN, ESCAPE = 40, 37, 39, 13, 27


def presses(frames_keys):
    lines = ["1 mouse 4 4"]
    for frame, key in frames_keys:
        lines += [f"{frame} key {key} down", f"{frame + 1} key {key} up"]
    return "\n".join(lines) + "\n"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def run(page, work, name, script, frames, shots, profile=None, port=None):
    path = os.path.join(work, name + ".input")
    with open(path, "w", encoding="utf-8") as f:
        f.write(script)
    command = ["--dir", page, "--timeout", "600"]
    if profile:
        command += ["--profile", profile]
    if port:
        command += ["--port", str(port)]
    command += ["--", "--deterministic", "--level", "Assets/Levels/Main Menu.lumora", "--input", path,
                "--frames", str(frames)]
    for frame, picture in shots:
        command += ["--screenshot", f"{frame}:{os.path.join(work, picture)}"]
    run_page(command, name)


def main():
    options, work = page_test_options(__doc__, "web_settings_kept")
    profile = os.path.join(work, "profile")
    # The page's storage belongs to its origin: both runs of the profile serve it on one port.
    port = free_port()

    # Down, Down, Enter: Settings; Enter twice on minus: the volume two drops lower. Escape:
    # the main menu; Escape: the quit prompt, Yes.
    run(options.dir, work, "first", presses([(20, DOWN), (30, DOWN), (40, RETURN), (130, RETURN), (150, RETURN),
                                             (230, ESCAPE), (320, ESCAPE), (340, RETURN), (355, LEFT), (360, RIGHT),
                                             (370, LEFT), (380, RETURN)]),
        900, [(200, "lowered.png")], profile, port)
    open_settings = presses([(20, DOWN), (30, DOWN), (40, RETURN)])
    run(options.dir, work, "second", open_settings, 200, [(180, "kept.png")], profile, port)
    run(options.dir, work, "fresh", open_settings, 200, [(180, "default.png")])

    lowered, kept, default = (read_png(os.path.join(work, p)) for p in ("lowered.png", "kept.png", "default.png"))
    same = differing_pixels(lowered, kept, 3)
    changed = differing_pixels(default, kept, 3)
    print(f"the reloaded page's Settings differ from the first run's in {same} pixels, "
          f"from a fresh profile's in {changed}")
    if same > 50:
        print("the settings chosen in the first run were not kept by the reloaded page")
        return 1
    if changed < 200:
        print("a fresh profile shows the same volume: the test cannot tell kept settings from the defaults")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
