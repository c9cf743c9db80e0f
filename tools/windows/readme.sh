#!/usr/bin/env bash
# Writes the README.txt of the Windows package to standard output (CR LF line ends).
# The controls are the table of the project's README.md, so both say the same.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"

controls() {
  # The Markdown table under the "| Action | Keyboard | Gamepad |" heading, as aligned text.
  awk -F'|' '
    BEGIN { n = 0 }
    /^\| Action \| Keyboard \| Gamepad \|/ { inside = 1 }
    inside && !/^\|/ { exit }
    inside && !/^\|---/ {
      for (i = 2; i <= 4; i++) { gsub(/^ +| +$/, "", $i); cell[n, i] = $i; if (length($i) > width[i]) width[i] = length($i) }
      n++
    }
    END {
      for (r = 0; r < n; r++) {
        line = "  "
        for (i = 2; i <= 4; i++) line = line sprintf("%-" width[i] + 2 "s", cell[r, i])
        sub(/ +$/, "", line)
        print line
      }
    }' "$root/README.md"
}

{
  cat <<'TEXT'
Talvenne
========

A side-scrolling platformer whose levels are the pages of illustrated books.

Starting
--------
Unzip the folder anywhere (your Documents, a USB stick, ...) and start Talvenne.exe.
The splash screen shows first (any key skips it), then the main menu: choose New Game
and a book. Nothing needs installing; to remove the game, delete its folder.

Controls
--------
TEXT
  controls
  cat <<'TEXT'

Files
-----
- The log: LumoraLib\LumoraEngine.log beside the program. When that folder cannot be
  written (the game was unzipped into Program Files, say), the log goes to
  %LOCALAPPDATA%\talvenne\LumoraEngine.log instead.
- Your settings (volume, full screen) are kept in %APPDATA%\talvenne\.
- LumoraLib\GameConfig.config: window title and size, frame time, first level.

Options
-------
Started from a command prompt, Talvenne.exe takes options (Talvenne.exe --help lists them):
  --frames N            close the window after frame N
  --deterministic       every frame lasts exactly the configured frame time, so two
                        runs with the same input give the same frames
  --screenshot N:PATH   save frame N as a PNG image (repeatable)
  --data DIR            the folder holding the Assets and LumoraLib folders
                        (default: the program's folder)
  --input FILE          replay scripted input: one event per line,
                          <frame> key <name-or-code> down|up   (1 key Space down)
                          <frame> mouse <x> <y>                (30 mouse 640 360)
                          <frame> button left|right|middle down|up
                        blank lines and lines starting with # are skipped
  --level PATH          start with this level instead of the splash screen
  --editor              open the level editor
  --editor-script FILE  open the level editor and run its commands, one per line:
                          <frame> <command> [argument]         (2 create-empty)
  --help                list the options

When the game cannot start (its Assets or LumoraLib folder missing, no OpenGL 3.3), it
says why in a message box and in the log.

Talvenne runs on LumoraEngine (LumoraEngine.dll). It needs OpenGL 3.3.
TEXT
} | sed -e 's/—/-/g' -e 's/$/\r/'
