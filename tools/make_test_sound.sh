#!/bin/sh
# Makes the engine's fallback sound data/LumoraLib/test.ogg: a 0.5 s, 440 Hz sine
# tone at half amplitude, 44.1 kHz mono, with a 50 ms fade-in and a 200 ms fade-out.
# Needs sox with Ogg Vorbis support (Debian: sox, libsox-fmt-base).
set -e
cd "$(dirname "$0")/.."
sox -n -r 44100 -c 1 -C 3 data/LumoraLib/test.ogg synth 0.5 sine 440 vol 0.5 fade t 0.05 0.5 0.2
