#!/bin/sh
# Makes the sound files we ship or test with. Needs sox with Ogg Vorbis support
# (Debian: sox, libsox-fmt-base).
set -e
cd "$(dirname "$0")/.."

# data/LumoraLib/test.ogg, the engine's fallback sound: a 0.5 s, 440 Hz sine tone at
# half amplitude, 44.1 kHz mono, with a 50 ms fade-in and a 200 ms fade-out.
sox -n -r 44100 -c 1 -C 3 data/LumoraLib/test.ogg synth 0.5 sine 440 vol 0.5 fade t 0.05 0.5 0.2

# tests/audio/data/loop.ogg, a 48 kHz stereo clip (no resampling on load): 2 s with
# a 220 Hz sine on the left and a 330 Hz sine on the right, amplitude 0.4.
sox -n -r 48000 -c 2 -C 0 tests/audio/data/loop.ogg synth 2 sine 220 sine 330 vol 0.4
