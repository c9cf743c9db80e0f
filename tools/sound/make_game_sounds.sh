#!/usr/bin/env bash
# Synthesises every sound of the game into data/Assets/... with sox (and espeak-ng for the
# clockwork boss's voice lines). Nothing is recorded or downloaded: each file below is
# built from oscillators, noise and filters, so the whole set can be remade at any time.
#
#   tools/sound/make_game_sounds.sh            # writes the files, then prints a check table
#   tools/sound/make_game_sounds.sh --check    # only the check table of the files present
#   tools/sound/make_game_sounds.sh make_menu_music ...   # remakes only the parts named
#
# Reproducible: sox runs with -R (fixed seed for noise) and -D (no dither), no step reads
# the clock (with -R sox also fixes the Ogg stream serial number), so two runs give
# byte-identical files for a given sox/libvorbis/espeak-ng version.
#
# Effects: 22050 Hz mono (16-bit PCM for .wav, Vorbis for .ogg), quick attacks and faded
# ends. Music: seamless loops whose length is a whole number of bars; the sound that rings
# past the loop end (note releases, reverb) is folded back onto its start, so the end flows
# into the start; every track is brought to the same RMS with peaks below -1 dBFS.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
ASSETS="$ROOT/data/Assets"

FXR=22050          # rate of every effect and of the .wav music
MR=48000           # rate of the .ogg music (the mixer's own rate: no conversion on load)
MUSIC_RMS=-19      # dBFS, every music track
PEAK_LIMIT=-1      # dBFS, nothing may reach it

# ---------------------------------------------------------------------------------------
# Tools

ensure_tools() {
    local missing=()
    # sox with its format libraries (Ogg Vorbis among them)
    if ! command -v sox >/dev/null || ! sox -h 2>/dev/null | grep -q ' vorbis'; then missing+=(sox libsox-fmt-all); fi
    command -v espeak-ng >/dev/null || missing+=(espeak-ng)
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing: ${missing[*]} (install them with apt-get as root)" >&2
        exit 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

WARNINGS=0
# sox with a fixed noise seed and no dither; any warning (clipping above all) is reported
# and counted, and the run fails at the end if there was one.
sx() {
    local err
    if ! err=$(sox -R -D -V2 "$@" 2>&1 >/dev/null); then
        echo "sox failed: sox $*" >&2
        echo "$err" >&2
        exit 1
    fi
    if [ -n "$err" ]; then
        echo "sox warning for: sox $*" >&2
        echo "$err" >&2
        WARNINGS=$((WARNINGS + 1))
    fi
}

calc() { awk "BEGIN { printf \"%.6f\", $* }"; }
hz() { awk -v m="$1" 'BEGIN { printf "%.4f", 440 * 2 ^ ((m - 69) / 12) }'; }
# MIDI number of a note name such as C4, F#3 or Bb2 (C4 = 60).
midi() {
    local name=$1 letter acc oct base
    letter=${name:0:1}
    if [[ ${name:1:1} == "#" || ${name:1:1} == "b" ]]; then acc=${name:1:1}; oct=${name:2}; else acc=""; oct=${name:1}; fi
    case $letter in C) base=0 ;; D) base=2 ;; E) base=4 ;; F) base=5 ;; G) base=7 ;; A) base=9 ;; B) base=11 ;; esac
    [ "$acc" = "#" ] && base=$((base + 1))
    [ "$acc" = "b" ] && base=$((base - 1))
    echo $(((oct + 1) * 12 + base))
}

# mix OUT LAYER... : each LAYER is "file@offset@gain" (offset in seconds, or samples with an
# s suffix). Inputs start at their offsets and are summed at the given gains.
mix() {
    local out=$1
    shift
    local layers=("$@")
    if [ ${#layers[@]} -gt 32 ]; then
        # sox keeps a process per piped input: sum big lists in groups.
        local parts=() i=0 n=0
        while [ $i -lt ${#layers[@]} ]; do
            mix "$out.part$n.sox" "${layers[@]:i:32}"
            parts+=("$out.part$n.sox@0@1")
            i=$((i + 32))
            n=$((n + 1))
        done
        mix "$out" "${parts[@]}"
        rm -f "$out".part*.sox
        return
    fi
    local args=() layer file off gain
    for layer in "${layers[@]}"; do
        IFS=@ read -r file off gain <<<"$layer"
        args+=(-v "$gain" "|sox -R -D -V1 '$file' -p pad $off")
    done
    if [ ${#layers[@]} -eq 1 ]; then
        sx "${args[@]:2}" "$out" vol "$gain"
    else
        sx -m "${args[@]}" "$out"
    fi
}

# Final writers. Effects are normalised to a peak level (dBFS).
put_wav() { # SRC DEST PEAK_DB
    mkdir -p "$(dirname "$2")"
    sx "$1" -r $FXR -c 1 -b 16 -e signed-integer "$2" norm "$3"
}
put_ogg() { # SRC DEST PEAK_DB [QUALITY]
    mkdir -p "$(dirname "$2")"
    # Vorbis is lossy and its decoded peaks can sit a little above the source's: keep
    # 0.7 dB in hand.
    sx "$1" -r $FXR -c 1 "$T/enc.sox" norm "$(calc "$3 - 0.7")"
    sx "$T/enc.sox" --comment "" -C "${4:-4}" "$2"
}

# Tone and noise sources at the effect rate, written to a temporary file.
# gen OUT sox-effects...
gen() {
    local out=$1
    shift
    sx -r $FXR -n -c 1 "$out" "$@"
}
# noise COLOUR LENGTH START: a stretch of the fixed-seed noise that starts START seconds
# in, so that sounds built from noise do not all share the same grain (brown noise
# drifts: a high-pass keeps it centred on zero).
noise() {
    local n s
    n=$(awk -v l="$2" -v r=$FXR 'BEGIN { printf "%d", l * r + 0.5 }')
    s=$(awk -v l="$3" -v r=$FXR 'BEGIN { printf "%d", l * r + 0.5 }')
    echo "synth $((n + s))s $1 trim ${s}s ${n}s gain -6 highpass 25"
}

silence() { sx -r $FXR -n -c 1 "$1" trim 0 "$2"; }
# fade_end IN OUT SECONDS: fades out the last SECONDS of IN.
fade_end() { sx "$1" "$2" fade t 0 "$(soxi -D "$1")" "$3"; }

# ---------------------------------------------------------------------------------------
# Effects: building blocks

# A percussive envelope: attack A seconds, then an exponential decay that reaches -100 dB
# at the end of the D-second sound (so nothing is cut off).
perc() { echo "fade t $1 fade l 0 $2 $2"; }

# An ink splat: a wet, crunchy noise burst, a falling blob and a few droplets.
# splat OUT NOISE_START CENTRE_HZ BLOB_FROM BLOB_TO LENGTH DROPLET_TIMES...
splat() {
    local out=$1 ns=$2 centre=$3 bf=$4 bt=$5 len=$6
    shift 6
    gen "$T/sp_body.sox" $(noise whitenoise "$len" "$ns") bandpass "$centre" 1.6o overdrive 14 12 $(perc 0.002 "$len")
    gen "$T/sp_crunch.sox" $(noise whitenoise 0.3 "$(calc "$ns + 0.7")") highpass 1800 tremolo 47 95 overdrive 8 $(perc 0.001 0.3)
    gen "$T/sp_blob.sox" synth 0.3 sine "$bf/$bt" synth 0.3 sine mix "$(calc "$bf * 2")/$(calc "$bt * 2")" $(perc 0.003 0.3)
    local layers=("$T/sp_body.sox@0@0.55" "$T/sp_crunch.sox@0.01@0.3" "$T/sp_blob.sox@0.012@0.55") i=0 t f
    for t in "$@"; do
        f=$(calc "1500 + 450 * $i")
        gen "$T/sp_drop$i.sox" synth 0.07 sine "$f/$(calc "$f * 1.6")" $(perc 0.002 0.07)
        layers+=("$T/sp_drop$i.sox@$t@$(calc "0.22 / (1 + $i)")")
        i=$((i + 1))
    done
    mix "$out" "${layers[@]}"
}

# A roar: detuned saws an octave and a fifth apart over brown noise, growling (tremolo),
# driven and shaped by a pitch contour. roar OUT LENGTH ROOT_HZ GROWL_HZ BEND...
roar() {
    local out=$1 len=$2 f=$3 growl=$4
    shift 4
    gen "$T/roar_raw.sox" synth "$len" sawtooth "$f" sawtooth "$(calc "$f * 1.013")" sawtooth "$(calc "$f * 1.497")" \
        sawtooth "$(calc "$f * 0.5")" brownnoise pinknoise \
        remix 1v0.22,2v0.22,3v0.14,4v0.2,5v0.5,6v0.12 \
        tremolo "$growl" 55 gain -6 overdrive 16 8 gain -12 lowpass 1900 equalizer 650 1.2q 6 equalizer 1400 2q 3 \
        $(bendpad "$len" "$@") fade t 0.18 fade h 0 "$len" "$(calc "$len * 0.35")"
    gen "$T/roar_sub.sox" synth "$len" sine "$(calc "$f * 0.5")" fade h 0.3 "$len" "$(calc "$len * 0.4")"
    mix "$out" "$T/roar_raw.sox@0@0.9" "$T/roar_sub.sox@0@0.25"
}

# The clockwork boss's voice: espeak-ng, lowered, ring-modulated and passed through a
# short metal comb. voice OUT PITCH SPEED TEXT [extra sox effects...]
voice() {
    local out=$1 pitch=$2 speed=$3 text=$4
    shift 4
    espeak-ng -v en+m3 -p "$pitch" -s "$speed" -w "$T/voice_raw.wav" "$text"
    sx "$T/voice_raw.wav" -r $FXR -c 1 "$T/voice_a.sox" gain -6 pad 0.25 0.25 pitch -350 "$@" highpass 140 \
        synth 0 sine amod 73 echo 0.7 0.8 4.1 0.45 7.3 0.3 flanger 1 1.5 60 50 0.6 \
        overdrive 6 4 bandpass 1400 3o reverb 25 40 30
    # The pitch shift and the reverb need time to settle: they worked on padded audio,
    # of which 0.02 s of lead-in is kept. A last soft clip evens out the peaks of the
    # modulated voice so that it stands out at the same peak level.
    sx "$T/voice_a.sox" "$T/voice_b.sox" trim 0.23 norm -9 overdrive 10 0 fade t 0.01
    fade_end "$T/voice_b.sox" "$out" 0.15
}

# ---------------------------------------------------------------------------------------
# Effects

make_player_sounds() {
    local d="$ASSETS/Player"
    # Footsteps: played again whenever it ends while the player walks, so it is two soft
    # steps (heel then toe, filtered noise), one every quarter second.
    gen "$T/heel1.sox" $(noise brownnoise 0.16 0.11) lowpass 650 highpass 80 $(perc 0.003 0.16)
    gen "$T/toe1.sox" $(noise pinknoise 0.1 0.37) lowpass 1400 highpass 200 $(perc 0.002 0.1)
    gen "$T/heel2.sox" $(noise brownnoise 0.16 0.63) lowpass 560 highpass 80 $(perc 0.003 0.16)
    gen "$T/toe2.sox" $(noise pinknoise 0.1 0.91) lowpass 1250 highpass 200 $(perc 0.002 0.1)
    silence "$T/half.sox" 0.5
    mix "$T/steps.sox" "$T/half.sox@0@1" "$T/heel1.sox@0@0.8" "$T/toe1.sox@0.03@0.35" \
        "$T/heel2.sox@0.25@0.7" "$T/toe2.sox@0.28@0.3"
    put_wav "$T/steps.sox" "$d/PLAYER - Footsteps.wav" -9

    # Jump: a quick upward chirp with a breath of air under it.
    gen "$T/jump_t.sox" synth 0.2 sine 290/980 sine 580/1960 remix 1v0.8,2v0.15 fade t 0.004 0.2 0.15
    gen "$T/jump_n.sox" $(noise pinknoise 0.14 1.3) bandpass 2500 2o fade h 0.02 0.14 0.1
    mix "$T/jump.sox" "$T/jump_t.sox@0@0.8" "$T/jump_n.sox@0@0.15"
    put_ogg "$T/jump.sox" "$d/PLAYER - Jump.ogg" -5

    # Landing: a low thump with a dull tap of the soles.
    gen "$T/land_b.sox" synth 0.3 sine 120/42 $(perc 0.002 0.3)
    gen "$T/land_n.sox" $(noise brownnoise 0.16 1.7) lowpass 450 $(perc 0.002 0.16)
    gen "$T/land_t.sox" $(noise pinknoise 0.05 2.1) bandpass 1800 1o $(perc 0.001 0.05)
    mix "$T/land.sox" "$T/land_b.sox@0@0.7" "$T/land_n.sox@0@0.5" "$T/land_t.sox@0@0.2"
    put_ogg "$T/land.sox" "$d/PLAYER - Land.ogg" -4

    # Turret shot: a falling square "pew" over a click.
    gen "$T/shot_t.sox" synth 0.22 square 1500:330 synth 0.22 sine mix 750/165 gain -6 lowpass 4200 $(perc 0.002 0.22)
    gen "$T/shot_n.sox" $(noise whitenoise 0.03 2.4) highpass 2500 $(perc 0.001 0.03)
    mix "$T/shot.sox" "$T/shot_t.sox@0@0.7" "$T/shot_n.sox@0@0.3"
    put_ogg "$T/shot.sox" "$d/PLAYER - Shoot.ogg" -4

    # Hurt (the hit effect's sound): a smack and a falling two-tone "ouch".
    gen "$T/hurt_n.sox" $(noise whitenoise 0.15 2.9) lowpass 2600 overdrive 10 $(perc 0.001 0.15)
    gen "$T/hurt_t.sox" synth 0.28 square 660:230 synth 0.28 square mix 440:160 gain -6 lowpass 2200 fade t 0.003 0.28 0.2
    gen "$T/hurt_b.sox" synth 0.2 sine 95/45 $(perc 0.002 0.2)
    mix "$T/hurt.sox" "$T/hurt_n.sox@0@0.45" "$T/hurt_t.sox@0.01@0.45" "$T/hurt_b.sox@0@0.5"
    put_wav "$T/hurt.sox" "$d/PLAYER - Hit.wav" -3
}

make_common_sounds() {
    local d="$ASSETS/Common"
    splat "$T/edeath.sox" 3.1 900 340 70 0.5 0.16 0.24 0.33
    put_wav "$T/edeath.sox" "$d/Enemy Death.wav" -2
    splat "$T/ink1.sox" 4.3 1100 400 90 0.4 0.12 0.2
    put_wav "$T/ink1.sox" "$d/SFX - Ink Splat 1.wav" -3
    splat "$T/ink2.sox" 5.7 750 280 60 0.55 0.18 0.27 0.38
    put_wav "$T/ink2.sox" "$d/SFX - Ink Splat 2.wav" -3
    splat "$T/ink3.sox" 6.9 1400 520 120 0.35 0.1
    put_wav "$T/ink3.sox" "$d/SFX - Ink Splat 3.wav" -3
}

make_ui_sounds() {
    local d="$ASSETS/Audios"
    # Menu click: a short woody tick with a paper snap.
    gen "$T/click_t.sox" synth 0.08 sine 1500/900 sine 3100/1900 remix 1v0.7,2v0.2 $(perc 0.001 0.08)
    gen "$T/click_n.sox" $(noise whitenoise 0.02 3.3) bandpass 3200 1o $(perc 0.0005 0.02)
    mix "$T/click.sox" "$T/click_t.sox@0@0.8" "$T/click_n.sox@0@0.4"
    put_wav "$T/click.sox" "$d/SFX - Menu Click.wav" -6
    # Menu hover: a faint high tick.
    gen "$T/hover.sox" synth 0.05 sine 2400 sine 4800 remix 1v0.8,2v0.1 $(perc 0.001 0.05)
    put_wav "$T/hover.sox" "$d/SFX - Menu Hover.wav" -10

    # Page flip: the leaf lifts with a crackle, sweeps through the air (band-passed noise
    # that flutters and bends up then down) and lands with a soft flap.
    gen "$T/flip_sweep.sox" $(noise whitenoise 1.2 4.1) bandpass 3800 2.2o tremolo 13 35 \
        $(bendpad 1.2 =0.05,500,=0.45 =0.5,-900,=1.1) fade h 0.4 1.2 0.75
    gen "$T/flip_air.sox" $(noise brownnoise 0.9 5.5) lowpass 500 fade h 0.35 0.9 0.5
    gen "$T/flip_lift.sox" $(noise whitenoise 0.06 6.6) highpass 2800 tremolo 60 90 $(perc 0.002 0.06)
    gen "$T/flip_flap.sox" $(noise pinknoise 0.14 6.9) lowpass 1100 $(perc 0.003 0.14)
    silence "$T/flip_len.sox" 1.2
    mix "$T/flip.sox" "$T/flip_len.sox@0@1" "$T/flip_sweep.sox@0@0.5" "$T/flip_air.sox@0.15@0.5" \
        "$T/flip_lift.sox@0@0.25" "$T/flip_flap.sox@1.0@0.45"
    sx "$T/flip.sox" "$T/flip2.sox" trim 0 1.2 fade t 0 1.2 0.05
    put_ogg "$T/flip2.sox" "$d/SFX - Page Flip.ogg" -3

    # Portal: a shimmering Cmaj9 chord (each note a beating pair) with a rising sparkle.
    local notes=(C5 E5 G5 B5 D6) n f args=() rm=() i=1
    for n in "${notes[@]}"; do
        f=$(hz "$(midi "$n")")
        args+=(sine "$f" sine "$(calc "$f * 1.004")")
        rm+=("${i}v0.1" "$((i + 1))v0.1")
        i=$((i + 2))
    done
    gen "$T/portal_c.sox" synth 1.6 "${args[@]}" remix "$(IFS=,; echo "${rm[*]}")" tremolo 7 30 \
        fade t 0.04 fade h 0 1.6 1.1
    gen "$T/portal_s.sox" synth 1.0 sine 1200/4800 synth 1.0 sine amod 23 fade h 0.2 1.0 0.6
    mix "$T/portal.sox" "$T/portal_c.sox@0@0.9" "$T/portal_s.sox@0.05@0.15"
    sx "$T/portal.sox" "$T/portal1.sox" pad 0 0.5 reverb 45 50 60
    fade_end "$T/portal1.sox" "$T/portal2.sox" 0.4
    put_ogg "$T/portal2.sox" "$d/SFX - Portal.ogg" -3

    # Rumble of a shaking hanging object: low noise with a wobble and a loose rattle.
    gen "$T/rumble_l.sox" $(noise brownnoise 1.2 7.3) lowpass 200 tremolo 9 60
    gen "$T/rumble_r.sox" $(noise whitenoise 1.2 8.7) bandpass 2400 1o tremolo 23 95
    mix "$T/rumble.sox" "$T/rumble_l.sox@0@0.9" "$T/rumble_r.sox@0@0.08"
    sx "$T/rumble.sox" "$T/rumble2.sox" fade t 0.08 fade h 0 1.2 0.45
    put_ogg "$T/rumble2.sox" "$d/any_rumble_fallingObject.ogg" -3

    # Respawn: a soft rising G major chime.
    local layers=() t=0
    for n in G5 B5 D6 G6; do
        f=$(hz "$(midi "$n")")
        gen "$T/resp_$n.sox" synth 1.6 sine "$f" sine "$(calc "$f * 2")" sine "$(calc "$f * 3.01")" \
            remix 1v0.7,2v0.18,3v0.06 $(perc 0.004 1.6)
        layers+=("$T/resp_$n.sox@$t@0.3")
        t=$(calc "$t + 0.09")
    done
    mix "$T/resp.sox" "${layers[@]}"
    sx "$T/resp.sox" "$T/resp1.sox" pad 0 0.4 reverb 50 50 70
    fade_end "$T/resp1.sox" "$T/resp2.sox" 0.3
    put_wav "$T/resp2.sox" "$d/SFX - Respawn.wav" -4
}

make_pickup_sounds() {
    local d="$ASSETS/Pickups"
    # Pickup: a bright C major arpeggio.
    local layers=() t=0 n f
    for n in C6 E6 G6 C7; do
        f=$(hz "$(midi "$n")")
        gen "$T/pick_$n.sox" synth 0.4 sine "$f" sine "$(calc "$f * 2")" square "$f" remix 1v0.6,2v0.2,3v0.06 \
            $(perc 0.002 0.4)
        layers+=("$T/pick_$n.sox@$t@0.4")
        t=$(calc "$t + 0.055")
    done
    mix "$T/pick.sox" "${layers[@]}"
    put_ogg "$T/pick.sox" "$d/SFX - Pickup.ogg" -3

    # Generator switched on: a humming rise.
    gen "$T/gen_h.sox" synth 0.7 sawtooth 90:360 sine 180/720 remix 1v0.5,2v0.5 gain -4 lowpass 1500 tremolo 12 40 \
        fade t 0.01 fade h 0 0.7 0.22
    gen "$T/gen_c.sox" $(noise whitenoise 0.03 9.9) bandpass 2000 1o $(perc 0.001 0.03)
    mix "$T/gen.sox" "$T/gen_h.sox@0@0.8" "$T/gen_c.sox@0@0.4"
    put_wav "$T/gen.sox" "$d/book02_generator_onInteract.wav" -6

    # Arrow key accepted: a short blip.
    gen "$T/blip.sox" synth 0.12 square 1320 sine 2640 remix 1v0.4,2v0.3 lowpass 3500 $(perc 0.002 0.12)
    put_ogg "$T/blip.sox" "$d/book02_buttonInteract.ogg" -5

    # Sequence right: a C bell tone.
    f=$(hz "$(midi C6)")
    gen "$T/ctone.sox" synth 1.4 sine "$f" sine "$(calc "$f * 2")" sine "$(calc "$f * 3")" sine "$(calc "$f / 2")" \
        remix 1v0.55,2v0.2,3v0.07,4v0.2 $(perc 0.003 1.4)
    put_ogg "$T/ctone.sox" "$d/book02_generator_correct_cTone.ogg" -3

    # Sequence wrong: two low, sour buzzes.
    gen "$T/buzz.sox" synth 0.2 square 110 square 116.5 remix 1v0.3,2v0.3 lowpass 1400 fade t 0.005 0.2 0.04
    mix "$T/wrong.sox" "$T/buzz.sox@0@1" "$T/buzz.sox@0.25@1"
    put_ogg "$T/wrong.sox" "$d/book02_generator_incorrect.ogg" -8
}

make_book01_sounds() {
    local d="$ASSETS/Book 01" b="$ASSETS/Book 01/Boss"
    # Boss shot breaking: a small splat.
    splat "$T/pdestroy.sox" 11.3 1600 600 180 0.3 0.08 0.15
    put_wav "$T/pdestroy.sox" "$d/Projectile Destroy.wav" -3

    # The ink monster's roars.
    roar "$T/roar_intro.sox" 2.6 62 27 =0,450,=0.5 =1.5,-800,=2.55
    put_wav "$T/roar_intro.sox" "$b/SFX - Book 01 Intro Roar.wav" -1.5
    roar "$T/roar_wake.sox" 2.0 55 17 =0,900,=1.1 =1.2,-350,=1.95
    put_wav "$T/roar_wake.sox" "$b/SFX - Book 01 Wakeup Roar.wav" -1.5

    # Death: a long roar that sinks and chokes, then the body bursts into ink.
    roar "$T/death_r.sox" 3.0 66 31 =0,300,=0.3 =0.4,-1500,=2.9
    splat "$T/death_s.sox" 12.9 600 260 45 0.7 0.2 0.3 0.42 0.55
    local layers=("$T/death_r.sox@0@0.8" "$T/death_s.sox@2.5@0.9") i t f
    for i in 0 1 2 3 4; do
        t=$(calc "2.8 + 0.13 * $i")
        f=$(calc "520 - 60 * $i")
        gen "$T/bub$i.sox" synth 0.12 sine "$f/$(calc "$f * 1.5")" $(perc 0.004 0.12)
        layers+=("$T/bub$i.sox@$t@0.12")
    done
    mix "$T/death.sox" "${layers[@]}"
    put_wav "$T/death.sox" "$b/Boss01 Death.wav" -1.5

    # Charge hitting a wall: a boom, a rumble and a crack.
    gen "$T/crash_b.sox" synth 1.4 sine 75/28 $(perc 0.002 1.4)
    gen "$T/crash_n.sox" $(noise brownnoise 1.1 13.7) lowpass 550 overdrive 10 $(perc 0.002 1.1)
    gen "$T/crash_c.sox" $(noise whitenoise 0.3 15.1) highpass 1500 tremolo 80 80 $(perc 0.001 0.3)
    mix "$T/crash.sox" "$T/crash_b.sox@0@0.6" "$T/crash_n.sox@0@0.6" "$T/crash_c.sox@0@0.3"
    put_wav "$T/crash.sox" "$b/boss01_crash.wav" -1.5

    # Swing of the shooting arm: a whoosh (noise swept up, then down).
    gen "$T/swing.sox" $(noise pinknoise 0.5 16.3) bandpass 1100 1.5o $(bendpad 0.5 =0,700,=0.2 =0.22,-1000,=0.48) \
        fade h 0.17 0.5 0.28
    put_wav "$T/swing.sox" "$b/boss01_swing.wav" -3

    # Walking (looped while it moves): two heavy, wet stomps a second, silent at both ends.
    gen "$T/stomp_b.sox" synth 0.42 sine 78/36 $(perc 0.003 0.42)
    gen "$T/stomp_n.sox" $(noise brownnoise 0.25 17.5) lowpass 320 $(perc 0.002 0.25)
    gen "$T/stomp_w.sox" $(noise whitenoise 0.18 18.2) bandpass 650 1o $(bendpad 0.18 =0,-700,=0.15) fade t 0.01 0.18 0.14
    silence "$T/second.sox" 1.0
    mix "$T/walk.sox" "$T/second.sox@0@1" "$T/stomp_b.sox@0@0.7" "$T/stomp_n.sox@0@0.5" "$T/stomp_w.sox@0.02@0.3" \
        "$T/stomp_b.sox@0.5@0.65" "$T/stomp_n.sox@0.5@0.45" "$T/stomp_w.sox@0.52@0.25"
    sx "$T/walk.sox" "$T/walk2.sox" trim 0 1.0
    put_ogg "$T/walk2.sox" "$b/boss01_walking.ogg" -3

    # Dizzy after the wall: a wobbling fall of pitch and birds circling its head.
    gen "$T/dizzy_w.sox" synth 1.6 triangle 640:260 gain -8 $(bendpad 1.6 $(wobble 1.6 6.5 70)) lowpass 2400 fade t 0.03 fade h 0 1.6 0.5
    local layers2=("$T/dizzy_w.sox@0@0.6")
    for i in 0 1 2; do
        gen "$T/tweet$i.sox" synth 0.08 sine 2600/3400 $(perc 0.003 0.08)
        layers2+=("$T/tweet$i.sox@$(calc "0.25 + 0.45 * $i")@0.18" "$T/tweet$i.sox@$(calc "0.35 + 0.45 * $i")@0.12")
    done
    mix "$T/dizzy.sox" "${layers2[@]}"
    put_ogg "$T/dizzy.sox" "$b/Boss01_confuse.ogg" -6

    # Charge launch: a stomp, a short rising roar and the rush of air.
    roar "$T/launch_r.sox" 0.8 80 33 =0,500,=0.25
    gen "$T/launch_w.sox" $(noise pinknoise 0.8 19.4) bandpass 900 1.5o $(bendpad 0.8 =0.05,900,=0.5) fade h 0.25 0.8 0.4
    mix "$T/launch.sox" "$T/stomp_b.sox@0@0.6" "$T/launch_r.sox@0.04@0.7" "$T/launch_w.sox@0.05@0.5"
    put_ogg "$T/launch.sox" "$d/book01_crush_launch_sfx.ogg" -2
}

# bendpad LENGTH TRIPLE...: sox effects that bend the pitch of a LENGTH-second sound as
# bend would with the given "=start,cents,=end" triples. bend works on overlapping DFT
# frames: it mutes its first frame and delays the sound by 3/80 s (a 25 Hz frame less one
# 16th), so it gets the sound with silence on both sides, and the result is cut back to
# the sound's own span.
bendpad() {
    local len=$1
    shift
    local lead=$((FXR / 4)) lag=$((FXR * 3 / 80)) n
    n=$(awk -v l="$len" -v r=$FXR 'BEGIN { printf "%d", l * r + 0.5 }')
    echo "pad ${lead}s pad 0 $((FXR / 10))s bend"
    printf '%s\n' "$@" | awk -F, -v d="$lead" -v r=$FXR '{ sub(/^=/, "", $1); sub(/^=/, "", $3);
        printf " =%.5f,%s,=%.5f", $1 + d / r, $2, $3 + d / r }'
    echo " trim $((lead + lag))s ${n}s"
}

# wobble LENGTH RATE_HZ CENTS: bend triples that swing the pitch up and down (a vibrato).
wobble() {
    awk -v len="$1" -v rate="$2" -v c="$3" 'BEGIN {
        half = 0.5 / rate; t = 0; s = 1; first = 1
        while (t + half <= len) {
            amt = (first ? c / 2 : c) * s
            printf "=%.4f,%d,=%.4f ", t, amt, t + half
            t += half; s = -s; first = 0
        }
    }'
}

make_book02_sounds() {
    local d="$ASSETS/Book 02"
    # Lasers charging: a rising whine that throbs faster as it climbs.
    gen "$T/lc_t.sox" synth 1.6 sine 150/1800 square 75:900 remix 1v0.7,2v0.12 lowpass 3000 tremolo 22 45 \
        fade t 0.1 1.6 0.08
    gen "$T/lc_n.sox" $(noise whitenoise 1.6 20.3) highpass 3000 tremolo 37 90 fade t 1.2 1.6 0.08
    mix "$T/lc.sox" "$T/lc_t.sox@0@0.8" "$T/lc_n.sox@0@0.12"
    put_ogg "$T/lc.sox" "$d/LaserCharging.ogg" -6

    # Lasers firing (looped, then faded out by the game): a steady buzzing beam. The tones
    # repeat exactly every 2 s (all frequencies are multiples of 0.5 Hz, taken from the
    # second of two periods so the filters are settled); the crackle is cross-faded.
    gen "$T/lu_t.sox" synth 4 sawtooth 110 sawtooth 110.5 square 220 sine 880 sine 1320.5 \
        remix 1v0.3,2v0.3,3v0.12,4v0.08,5v0.05 lowpass 2600 tremolo 15 30
    sx "$T/lu_t.sox" "$T/lu_t2.sox" trim 2 2
    gen "$T/lu_n.sox" $(noise whitenoise 2.5 21.9) bandpass 3500 1o tremolo 31 80
    crossfade_loop "$T/lu_n.sox" "$T/lu_n2.sox" $((2 * FXR)) $((FXR / 2))
    mix "$T/lu.sox" "$T/lu_t2.sox@0@0.9" "$T/lu_n2.sox@0@0.15"
    put_ogg "$T/lu.sox" "$d/LaserUnleash.ogg" -5

    # The clockwork boss's voice lines.
    voice "$T/v_tl.sox" 62 150 "Terminate!"
    put_wav "$T/v_tl.sox" "$d/Zivirezud_Terminate_Lasers.wav" -1.5
    voice "$T/v_tc.sox" 38 120 "Terminate."
    put_wav "$T/v_tc.sox" "$d/Zivirezud_Terminate_Crush.wav" -1.5
    voice "$T/v_st.sox" 60 155 "Stop that!"
    put_wav "$T/v_st.sox" "$d/Zivirezud_StopThat_shieldBreak.wav" -1.5
    voice "$T/v_sti.sox" 55 150 "Stop that, immediately!"
    put_wav "$T/v_sti.sox" "$d/Zivirezud_StopThatImmediately_recover.wav" -1.5
    # Death: "Oh my... oh..." slowing and sinking, then the power dies with a whine.
    voice "$T/v_death.sox" 45 105 "Oh my... oh..." tempo 0.85 bend =1.15,-500,=2.45
    gen "$T/pd.sox" synth 1.2 sine 700/55 square 350:27 remix 1v0.6,2v0.1 lowpass 2000 fade t 0.05 fade h 0 1.2 0.7
    gen "$T/pd_n.sox" $(noise whitenoise 1.0 23.3) bandpass 2500 1o tremolo 17 95 $(perc 0.01 1.0)
    local vlen
    vlen=$(soxi -D "$T/v_death.sox")
    mix "$T/death2.sox" "$T/v_death.sox@0@0.9" "$T/pd.sox@$(calc "$vlen - 0.5")@0.35" \
        "$T/pd_n.sox@$(calc "$vlen - 0.4")@0.2"
    put_wav "$T/death2.sox" "$d/Zivirezud_Death_OhMy_Oh_death.wav" -1.5

    # Shield down: glass pings, a shattering crash and a falling zap.
    local layers=() i f
    for i in 0 1 2 3 4 5; do
        f=$(calc "2700 + 530 * $i + 170 * ($i % 2)")
        gen "$T/ping$i.sox" synth 0.6 sine "$f" $(perc 0.001 0.6)
        layers+=("$T/ping$i.sox@$(calc "0.03 * $i")@0.12")
    done
    gen "$T/sd_n.sox" $(noise whitenoise 0.6 24.1) highpass 2500 $(perc 0.001 0.6)
    gen "$T/sd_z.sox" synth 0.9 sawtooth 1600:120 gain -6 lowpass 3000 $(perc 0.003 0.9)
    layers+=("$T/sd_n.sox@0@0.35" "$T/sd_z.sox@0.02@0.35")
    mix "$T/sd.sox" "${layers[@]}"
    put_ogg "$T/sd.sox" "$d/book02_shieldDown.ogg" -2

    # Boss stunned (replayed while the stun lasts): sputtering sparks over a sagging hum.
    gen "$T/fa_h.sox" synth 1.4 sawtooth 100:62 gain -6 lowpass 700 tremolo 8 50 fade t 0.05 fade h 0 1.4 0.5
    gen "$T/fa_s.sox" $(noise whitenoise 1.4 25.7) bandpass 3000 1o synth 1.4 square amod 11 fade t 0.02 fade h 0 1.4 0.4
    local layers2=("$T/fa_h.sox@0@0.6" "$T/fa_s.sox@0@0.25") t
    for t in 0.18 0.61 1.02; do
        gen "$T/zap_$t.sox" synth 0.09 square 2100:400 gain -6 lowpass 3500 $(perc 0.002 0.09)
        layers2+=("$T/zap_$t.sox@$t@0.2")
    done
    mix "$T/fa.sox" "${layers2[@]}"
    put_ogg "$T/fa.sox" "$d/boss02_fallen.ogg" -5

    # Bullets meeting a laser or an enemy shot: a short zap.
    gen "$T/bz_t.sox" synth 0.2 square 2600:700 gain -6 lowpass 5000 $(perc 0.001 0.2)
    gen "$T/bz_n.sox" $(noise whitenoise 0.04 26.6) highpass 3000 $(perc 0.0005 0.04)
    mix "$T/bz.sox" "$T/bz_t.sox@0@0.6" "$T/bz_n.sox@0@0.3"
    put_wav "$T/bz.sox" "$d/book02_bulletsCollideEachOther_Laser.wav" -4

    # Turret bullet hitting anything else: a metallic tink.
    gen "$T/tink_t.sox" synth 0.3 sine 1900 sine 2950 sine 4120 remix 1v0.5,2v0.3,3v0.15 $(perc 0.001 0.3)
    gen "$T/tink_n.sox" $(noise pinknoise 0.03 27.2) lowpass 3000 $(perc 0.0005 0.03)
    mix "$T/tink.sox" "$T/tink_t.sox@0@0.7" "$T/tink_n.sox@0@0.3"
    put_ogg "$T/tink.sox" "$d/book02_playerTurretHitAnywhere.ogg" -5

    # A turret destroyed: a small explosion.
    gen "$T/ex_b.sox" synth 0.6 sine 95/35 $(perc 0.002 0.6)
    gen "$T/ex_n.sox" $(noise brownnoise 0.9 28.1) lowpass 900 overdrive 14 $(perc 0.002 0.9)
    gen "$T/ex_c.sox" $(noise whitenoise 0.5 29.3) highpass 1200 tremolo 31 90 $(perc 0.002 0.5)
    mix "$T/ex.sox" "$T/ex_b.sox@0@0.6" "$T/ex_n.sox@0@0.6" "$T/ex_c.sox@0.03@0.25"
    put_ogg "$T/ex.sox" "$d/book02_smallRocketsExplode.ogg" -2
}

# crossfade_loop IN OUT LOOP_SAMPLES FADE_SAMPLES: IN is LOOP + FADE samples long; its last
# FADE samples are faded out over its first FADE samples (equal power), giving a LOOP-sample
# file whose end runs on into its start.
crossfade_loop() {
    local in=$1 out=$2 l=$3 x=$4
    sx "$in" "$T/xf_head.sox" trim 0 "${x}s" fade q "${x}s"
    sx "$in" "$T/xf_tail.sox" trim "${l}s" "${x}s" fade q 0 "${x}s" "${x}s"
    sx "$in" "$T/xf_body.sox" trim "${x}s" "$((l - x))s"
    sx -m -v 1 "$T/xf_head.sox" -v 1 "$T/xf_tail.sox" "$T/xf_join.sox"
    sx "$T/xf_join.sox" "$T/xf_body.sox" "$out"
}

# ---------------------------------------------------------------------------------------
# Music
#
# A track is a list of notes (voice, start, instrument, pitch, held length, gain) on a grid
# of 16th notes whose length is a whole number of samples, so every bar line falls on a
# sample. Each note is rendered once per (instrument, pitch, length) and placed by
# padding; a voice is the sum of its notes; the voices are panned and summed, given a
# room (reverb), and what rings past the last bar is folded onto the first bars, which is
# exactly what the start sounds like when the loop comes round again.

# music_start NAME RATE BPM BARS
music_start() {
    MNAME=$1 MRATE=$2 BPM=$3 BARS=$4
    if [ $((MRATE * 60 % (BPM * 4))) -ne 0 ]; then
        echo "$MNAME: a 16th at $BPM bpm is not a whole number of samples at $MRATE Hz" >&2
        exit 1
    fi
    BEAT=$((MRATE * 60 / BPM))
    BAR=$((BEAT * 4))
    LOOP=$((BAR * BARS))
    MT="$T/music_$MNAME"
    mkdir -p "$MT"
    : >"$MT/events"
    VOICES=()
    declare -gA PAN=()
}

# nt VOICE BAR BEAT INSTRUMENT NOTE HOLD_BEATS GAIN: a note at BEAT (from 0, quarters of a
# beat allowed) of BAR (from 1), held HOLD_BEATS beats; NOTE is a name (C4) or MIDI number.
nt() {
    local voice=$1 bar=$2 beat=$3 inst=$4 note=$5 hold=$6 gain=$7 m
    if [[ $note =~ ^[0-9]+$ ]]; then m=$note; else m=$(midi "$note"); fi
    [[ " ${VOICES[*]} " == *" $voice "* ]] || VOICES+=("$voice")
    awk -v v="$voice" -v bar="$bar" -v beat="$beat" -v i="$inst" -v m="$m" -v h="$hold" -v g="$gain" \
        -v B="$BAR" -v b="$BEAT" -v r="$MRATE" \
        'BEGIN { printf "%s %d %s %d %.4f %s\n", v, (bar - 1) * B + beat * b + 0.5, i, m, h * b / r, g }' >>"$MT/events"
}

# render_note INSTRUMENT MIDI HOLD_SECONDS OUT: one note at the track's rate.
render_note() {
    local inst=$1 f h=$3 out=$4 l
    f=$(hz "$2")
    local g=(sx -r "$MRATE" -n -c 1 "$out")
    case $inst in
        pad) # soft detuned triangles
            l=$(calc "$h + 1.2")
            "${g[@]}" synth "$l" triangle "$f" triangle "$(calc "$f * 1.005")" sine "$(calc "$f * 2.002")" \
                remix 1v0.4,2v0.4,3v0.06 gain -3 lowpass 1500 fade h 0.35 "$l" 1.2 ;;
        strings) # bowed: three detuned saws, dark
            l=$(calc "$h + 1.3")
            "${g[@]}" synth "$l" sawtooth "$f" sawtooth "$(calc "$f * 1.006")" sawtooth "$(calc "$f * 0.994")" \
                remix 1v0.3,2v0.3,3v0.3 gain -6 lowpass 1100 lowpass 2400 fade h 0.5 "$l" 1.3 ;;
        bass) # round sine bass
            l=$(calc "$h + 0.3")
            "${g[@]}" synth "$l" sine "$f" triangle "$f" remix 1v0.7,2v0.25 gain -2 lowpass 700 fade h 0.015 "$l" 0.3 ;;
        sawbass) # driven saw bass
            l=$(calc "$h + 0.06")
            "${g[@]}" synth "$l" sawtooth "$f" sawtooth "$(calc "$f * 1.008")" remix 1v0.4,2v0.4 gain -6 \
                lowpass 1000 overdrive 6 gain -6 fade t 0.004 "$l" 0.06 ;;
        pluck) # nylon string
            l=$(calc "$h + 0.8")
            "${g[@]}" synth "$l" pluck "$f" gain -4 lowpass 3200 fade t 0.002 "$l" 0.5 ;;
        kalimba)
            "${g[@]}" synth 1.8 sine "$f" sine "$(calc "$f * 2")" sine "$(calc "$f * 5.43")" \
                remix 1v0.75,2v0.1,3v0.05 fade t 0.002 fade l 0 1.8 1.8 ;;
        bell) # music box / celesta
            "${g[@]}" synth 2.6 sine "$f" sine "$(calc "$f * 2")" sine "$(calc "$f * 4.02")" \
                remix 1v0.7,2v0.2,3v0.06 fade t 0.002 fade l 0 2.6 2.6 ;;
        flute) # ocarina-like, breathy tremolo
            l=$(calc "$h + 0.3")
            "${g[@]}" synth "$l" sine "$f" triangle "$f" remix 1v0.7,2v0.2 tremolo 5 12 lowpass 2500 \
                fade h 0.08 "$l" 0.3 ;;
        brass) # the boss lead
            l=$(calc "$h + 0.15")
            "${g[@]}" synth "$l" sawtooth "$f" sawtooth "$(calc "$f * 1.004")" square "$(calc "$f * 0.5")" \
                remix 1v0.35,2v0.35,3v0.15 gain -6 lowpass 2300 overdrive 4 gain -4 fade h 0.03 "$l" 0.15 ;;
        stab) # short saw chord note
            "${g[@]}" synth 0.7 sawtooth "$f" sawtooth "$(calc "$f * 1.01")" remix 1v0.4,2v0.4 gain -6 \
                lowpass 2800 fade t 0.004 fade l 0 0.7 0.7 ;;
        sqarp) # clockwork square arpeggio
            "${g[@]}" synth 0.4 square "$f" gain -8 lowpass 3600 fade t 0.002 fade l 0 0.4 0.4 ;;
        sqlead)
            l=$(calc "$h + 0.12")
            "${g[@]}" synth "$l" square "$f" square "$(calc "$f * 1.003")" remix 1v0.4,2v0.4 gain -6 lowpass 3000 \
                tremolo 6 15 fade h 0.02 "$l" 0.12 ;;
        kick)
            "${g[@]}" synth 0.45 sine 160/42 whitenoise remix 1v0.9,2v0.04 fade t 0.001 fade l 0 0.45 0.45 ;;
        snare)
            "${g[@]}" synth 0.3 whitenoise sine 190/160 remix 1v0.55,2v0.4 gain -3 highpass 150 lowpass 7000 \
                fade t 0.001 fade l 0 0.3 0.3 ;;
        hat)
            "${g[@]}" synth 0.08 whitenoise gain -6 highpass 6500 fade t 0.001 fade l 0 0.08 0.08 ;;
        ohat)
            "${g[@]}" synth 0.35 whitenoise gain -6 highpass 6000 fade t 0.001 fade l 0 0.35 0.35 ;;
        metal) # ringing machine hat
            "${g[@]}" synth 0.12 whitenoise square 587 square 845 remix 1v0.5,2v0.2,3v0.2 gain -6 highpass 5000 \
                fade t 0.001 fade l 0 0.12 0.12 ;;
        tom)
            "${g[@]}" synth 0.55 sine "$(calc "$f * 1.5")/$f" whitenoise remix 1v0.9,2v0.06 lowpass 2000 \
                fade t 0.001 fade l 0 0.55 0.55 ;;
        shaker)
            "${g[@]}" synth 0.09 whitenoise gain -6 bandpass 6000 1o fade h 0.02 0.09 0.06 ;;
        tick)
            "${g[@]}" synth 0.05 sine 3300 whitenoise remix 1v0.6,2v0.15 gain -3 highpass 1500 \
                fade t 0.0005 fade l 0 0.05 0.05 ;;
        tock)
            "${g[@]}" synth 0.09 sine 1250 sine 1880 remix 1v0.6,2v0.3 fade t 0.0005 fade l 0 0.09 0.09 ;;
        *) echo "unknown instrument $inst" >&2; exit 1 ;;
    esac
}

# bed VOICE SECONDS_OF_CROSSFADE sox-source-and-effects...: a continuous sound under the
# whole loop (wind, hum); it runs past the loop end by the cross-fade length and fades in
# and out over that length, so the folding makes an equal-power cross-fade.
bed() {
    local voice=$1 x=$2
    shift 2
    local xs=$((MRATE * x)) total=$((LOOP + MRATE * x))
    [[ " ${VOICES[*]} " == *" $voice "* ]] || VOICES+=("$voice")
    sx -r "$MRATE" -n -c 1 "$MT/bed_$voice.sox" "$@" trim 0 "${total}s" fade q "${xs}s" "${total}s" "${xs}s"
}

# music_finish OUT REVERB...: renders the voices, mixes, folds the tail, evens the
# loudness and writes OUT (.ogg: stereo at the music rate; .wav: mono 16-bit).
music_finish() {
    local out=$1
    shift
    local voice layers files=() left=() right=() i=1 st inst m h gain nf l r
    for voice in "${VOICES[@]}"; do
        layers=()
        [ -f "$MT/bed_$voice.sox" ] && layers+=("$MT/bed_$voice.sox@0@1")
        while read -r _ st inst m h gain; do
            nf="$MT/n_${inst}_${m}_$h.sox"
            [ -f "$nf" ] || render_note "$inst" "$m" "$h" "$nf"
            layers+=("$nf@${st}s@$gain")
        done < <(awk -v v="$voice" '$1 == v' "$MT/events")
        mix "$MT/v_$voice.sox" "${layers[@]}"
        files+=("$MT/v_$voice.sox")
        read -r l r <<<"${PAN[$voice]:-0.7 0.7}"
        left+=("${i}v$l")
        right+=("${i}v$r")
        i=$((i + 1))
    done
    local merge=()
    [ ${#files[@]} -gt 1 ] && merge=(-M)
    if [[ $out == *.ogg ]]; then
        sx "${merge[@]}" "${files[@]}" "$MT/mix.sox" remix "$(IFS=,; echo "${left[*]}")" "$(IFS=,; echo "${right[*]}")"
    else
        # mono: each voice at the sum of its two pan gains' mean
        local mono=() k
        for ((k = 0; k < ${#left[@]}; k++)); do
            mono+=("$((k + 1))v$(calc "(${left[k]#*v} + ${right[k]#*v}) / 2")")
        done
        sx "${merge[@]}" "${files[@]}" "$MT/mix.sox" remix "$(IFS=,; echo "${mono[*]}")"
    fi
    # Room: the mix with 5 s of silence after it, so the reverb can ring out.
    local len
    len=$(soxi -s "$MT/mix.sox")
    sx "$MT/mix.sox" "$MT/room.sox" pad 0 "$((LOOP + 5 * MRATE - len > 0 ? LOOP + 5 * MRATE - len : 0))s" reverb "$@"
    # Fold everything after the last bar line back onto the start.
    sx "$MT/room.sox" "$MT/head.sox" trim 0 "${LOOP}s"
    sx "$MT/room.sox" "$MT/tail.sox" trim "${LOOP}s"
    if [ "$(soxi -s "$MT/tail.sox")" -ge "$LOOP" ]; then echo "$MNAME: tail longer than the loop" >&2; exit 1; fi
    sx -m -v 1 "$MT/head.sox" -v 1 "$MT/tail.sox" "$MT/loop.sox"
    # Loudness: the same RMS for every track.
    local rms
    rms=$(sox "$MT/loop.sox" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
    mkdir -p "$(dirname "$out")"
    if [[ $out == *.ogg ]]; then
        sx "$MT/loop.sox" --comment "" -C 3 "$out" gain "$(calc "$MUSIC_RMS - ($rms)")"
    else
        sx "$MT/loop.sox" -b 16 -e signed-integer "$out" gain "$(calc "$MUSIC_RMS - ($rms)")"
    fi
}

# tones CHORD: the MIDI numbers of a chord given as note names ("D3 A3 C#4 F#4").
tones() { local n; for n in $1; do printf '%s ' "$(midi "$n")"; done; }

# melody VOICE INSTRUMENT GAIN BAR "NOTE BEATS NOTE BEATS ...": a line starting on BAR;
# the note "-" is a rest.
melody() {
    local voice=$1 inst=$2 gain=$3 bar=$4 beat=0
    local -a seq=($5)
    local k
    for ((k = 0; k < ${#seq[@]}; k += 2)); do
        if [ "${seq[k]}" != "-" ]; then nt "$voice" "$bar" "$beat" "$inst" "${seq[k]}" "$(calc "${seq[k + 1]} * 0.92")" "$gain"; fi
        beat=$(calc "$beat + ${seq[k + 1]}")
        while awk -v b="$beat" 'BEGIN { exit !(b >= 4) }'; do
            beat=$(calc "$beat - 4")
            bar=$((bar + 1))
        done
    done
}

# Main menu: D major, 90 bpm, 16 bars (42.7 s). A music box over a soft pad, a round bass
# and a flute tune.
make_menu_music() {
    music_start menu $MR 90 16
    PAN[pad]="0.75 0.55" PAN[bass]="0.7 0.7" PAN[box]="0.45 0.8" PAN[flute]="0.7 0.55"
    local chords=("D3 A3 C#4 F#4" "B2 F#3 A3 D4" "G2 D3 F#3 B3" "A2 E3 A3 C#4"
        "D3 A3 C#4 F#4" "F#2 C#3 E3 A3" "G2 D3 F#3 B3" "A2 E3 A3 C#4"
        "B2 F#3 B3 D4" "G2 D3 G3 B3" "F#2 D3 F#3 A3" "E2 B2 D3 G3"
        "G2 D3 F#3 B3" "A2 E3 A3 C#4" "E2 B2 D3 G3" "A2 E3 G3 C#4")
    local bar t k
    for ((bar = 1; bar <= 16; bar++)); do
        t=($(tones "${chords[bar - 1]}"))
        for k in 1 2 3; do nt pad "$bar" 0 pad "${t[k]}" 4 0.11; done
        nt bass "$bar" 0 bass "${t[0]}" 1.8 0.38
        nt bass "$bar" 2 bass "${t[0]}" 1.8 0.28
        local pat=(1 2 3 4 3 2 3 4) up=("${t[1]}" "${t[1]}" "${t[2]}" "${t[3]}" $((t[1] + 12)))
        if [ "$bar" -le 4 ]; then
            for k in 0 1 2 3; do nt box "$bar" "$k" bell $((up[pat[k * 2]] + 12)) 1 0.4; done
        else
            for k in 0 1 2 3 4 5 6 7; do nt box "$bar" "$(calc "$k / 2")" bell $((up[pat[k]] + 12)) 0.5 0.32; done
        fi
    done
    melody flute flute 0.3 1 "F#5 2 E5 1 D5 1  D5 1 C#5 1 B4 2  B4 1 D5 1 F#5 2  E5 3 - 1
        F#5 1 A5 1 F#5 1 E5 1  C#5 2 A4 2  B4 1 C#5 1 D5 1 F#5 1  E5 4
        - 4  - 4  A5 2 F#5 2  G5 2 E5 1 D5 1
        D5 1 B4 1 D5 1 F#5 1  E5 2 C#5 2  B4 1 D5 1 E5 1 G5 1  E5 2 C#5 1 E5 1"
    music_finish "$ASSETS/Audios/BGM - Main Menu.ogg" 45 50 80 100 15 -2
}

# Book 01, page 1: A minor, 72 bpm, 12 bars (40 s). A fingerpicked guitar in the wind, an
# ocarina from bar 5.
make_book01_page1_music() {
    music_start b01p1 $MR 72 12
    PAN[guitar]="0.65 0.75" PAN[pad]="0.6 0.6" PAN[ocarina]="0.75 0.5" PAN[wind]="0.6 0.6"
    local chords=("A2 E3 A3 C4 E4" "F2 C3 E3 A3 C4" "C3 G3 C4 E4 G4" "G2 D3 G3 B3 D4"
        "A2 E3 A3 C4 E4" "F2 C3 E3 A3 C4" "D3 A3 C4 F4 A4" "E2 B2 E3 G#3 B3"
        "F2 C3 F3 A3 C4" "G2 D3 G3 B3 D4" "A2 E3 A3 C4 E4" "E2 B2 E3 G#3 B3")
    local bar t k pat=(0 2 3 4 1 3 2 3) gains=(0.34 0.2 0.22 0.2 0.27 0.2 0.21 0.19)
    for ((bar = 1; bar <= 12; bar++)); do
        t=($(tones "${chords[bar - 1]}"))
        for k in 0 1 2 3 4 5 6 7; do nt guitar "$bar" "$(calc "$k / 2")" pluck "${t[pat[k]]}" 1.5 "${gains[k]}"; done
        for k in 2 3 4; do nt pad "$bar" 0 pad "${t[k]}" 4 0.05; done
    done
    melody ocarina flute 0.28 5 "E5 1.5 D5 0.5 C5 1 A4 1  C5 2 A4 1 G4 1  A4 1 C5 1 D5 1 F5 1  E5 3 - 1
        A5 1.5 G5 0.5 F5 1 E5 1  D5 2 B4 1 D5 1  C5 1 B4 0.5 A4 2.5  G#4 2 B4 2"
    bed wind 2 synth "$(((LOOP + 2 * MRATE) / MRATE + 1))" pinknoise gain -6 highpass 150 lowpass 900 tremolo 0.125 60 gain -22
    music_finish "$ASSETS/Book 01/BGM - Book 01 Page 1.ogg" 50 50 90 100 20 -2
}

# Book 01, page 3 (also after the boss): G major, 80 bpm, 16 bars (48 s). Kalimba
# patterns over strings, a bass and a shaker; a celesta tune in the second half.
make_book01_page3_music() {
    music_start b01p3 $MR 80 16
    PAN[kal]="0.5 0.8" PAN[strings]="0.75 0.6" PAN[bass]="0.7 0.7" PAN[cel]="0.8 0.5" PAN[shaker]="0.45 0.65"
    local chords=("G2 B3 D4 G4" "E2 G3 B3 D4" "C3 E3 G3 B3" "D3 F#3 A3 D4"
        "G2 B3 D4 G4" "B2 F#3 A3 D4" "C3 E3 G3 C4" "D3 F#3 A3 D4"
        "E2 G3 B3 E4" "C3 G3 C4 E4" "B2 G3 B3 D4" "A2 G3 C4 E4"
        "C3 E3 G3 C4" "D3 F#3 A3 D4" "A2 G3 C4 E4" "D3 F#3 A3 C4")
    local bar t k pat=(1 3 2 - 3 1 4 2) sg=(0.05 0.03 0.04 0.03 0.05 0.03 0.04 0.03)
    for ((bar = 1; bar <= 16; bar++)); do
        t=($(tones "${chords[bar - 1]}"))
        local up=("${t[0]}" $((t[1] + 12)) $((t[2] + 12)) $((t[3] + 12)) $((t[1] + 24)))
        for k in 0 1 2 3 4 5 6 7; do
            [ "${pat[k]}" = "-" ] || nt kal "$bar" "$(calc "$k / 2")" kalimba "${up[pat[k]]}" 0.5 0.16
            nt shaker "$bar" "$(calc "$k / 2")" shaker 0 0.5 "${sg[k]}"
        done
        for k in 1 2 3; do nt strings "$bar" 0 strings "${t[k]}" 4 0.08; done
        nt bass "$bar" 0 bass "${t[0]}" 1.5 0.5
        nt bass "$bar" 2.5 bass "${t[0]}" 1.2 0.35
    done
    melody cel bell 0.2 9 "B5 2 A5 1 G5 1  E5 4  D5 2 G5 2  E5 2 C5 2
        E5 1 G5 1 C6 2  A5 4  G5 2 E5 1 C5 1  D5 2 F#5 2"
    music_finish "$ASSETS/Book 01/BGM - Book 01 Page 3.ogg" 45 50 80 100 15 -2
}

# Book 02 pages: D minor, 100 bpm, 16 bars (38.4 s). Tick-tock of the citadel's clocks, a
# music box tune, a plucked bass pulse, a slate pad, a clockwork arpeggio in bars 9-12.
make_book02_music() {
    music_start b02 $MR 100 16
    PAN[clock]="0.55 0.75" PAN[box]="0.75 0.5" PAN[bass]="0.7 0.7" PAN[pad]="0.6 0.6" PAN[arp]="0.45 0.75"
    local chords=("D2 D3 F3 A3" "A#1 D3 F3 A#3" "G2 G3 A#3 D4" "A2 E3 A3 C#4"
        "D2 D3 F3 A3" "A#1 D3 F3 A#3" "C3 E3 G3 C4" "A2 E3 G3 C#4"
        "G2 A#3 D4 G4" "F2 A3 D4 F4" "A#1 A#3 D4 F4" "A2 A3 C#4 E4"
        "D2 D3 F3 A3" "C3 E3 G3 C4" "A#1 D3 F3 A#3" "A2 E3 G3 C#4")
    local bar t k
    for ((bar = 1; bar <= 16; bar++)); do
        t=($(tones "${chords[bar - 1]}"))
        for k in 0 1 2 3 4 5 6 7; do
            if [ $((k % 2)) -eq 0 ]; then nt clock "$bar" "$(calc "$k / 2")" tock 0 0.25 0.12
            else nt clock "$bar" "$(calc "$k / 2")" tick 0 0.25 0.07; fi
            nt bass "$bar" "$(calc "$k / 2")" pluck $((t[0] + 12 * (k % 2))) 0.3 "$( [ $((k % 4)) -eq 0 ] && echo 0.3 || echo 0.2)"
        done
        for k in 1 2 3; do nt pad "$bar" 0 strings "${t[k]}" 4 0.06; done
        if [ "$bar" -ge 9 ] && [ "$bar" -le 12 ]; then
            local order=(1 2 3 2 1 2 3 2 1 2 3 2 1 2 3 2) up=("${t[0]}" $((t[1] + 12)) $((t[2] + 12)) $((t[3] + 12)))
            for k in $(seq 0 15); do nt arp "$bar" "$(calc "$k / 4")" sqarp "${up[order[k]]}" 0.25 0.07; done
        fi
    done
    melody box bell 0.22 1 "A4 1 D5 1 F5 1 E5 1  D5 2 F5 1 D5 1  A#4 1 D5 1 G5 1 F5 1  E5 3 C#5 1
        A5 1 F5 1 D5 1 A4 1  A#4 1 D5 1 F5 2  E5 1 G5 1 C5 1 E5 1  C#5 2 E5 1 G5 1"
    melody box bell 0.22 13 "D5 1 F5 1 A5 2  G5 1 E5 1 C5 2  D5 1 F5 1 A#5 1 A5 1  G5 1 E5 1 C#5 2"
    music_finish "$ASSETS/Book 02/BGM - Book 02.ogg" 35 50 70 100 10 -3
}

# First boss: D minor, 126 bpm, 18 bars (34.3 s), mono 22050 Hz WAV. Drums and toms, a
# driven saw ostinato, brass stabs from bar 3 and a brass tune from bar 11.
make_boss01_music() {
    music_start boss01 $FXR 126 18
    PAN[drums]="0.8 0.8" PAN[toms]="0.7 0.7" PAN[ost]="0.7 0.7" PAN[stab]="0.6 0.6" PAN[lead]="0.65 0.65"
    local roots=(D2 D2 D2 D2 A#1 C2 D2 D2 A#1 A1 G1 G1 D2 D2 A#1 C2 A1 A1)
    local chords=("D4 F4 A4" "D4 F4 A4" "D4 F4 A4" "D4 F4 A4" "D4 F4 A#4" "E4 G4 C5" "D4 F4 A4" "D4 F4 A4"
        "D4 F4 A#4" "C#4 E4 A4" "D4 G4 A#4" "D4 G4 A#4" "D4 F4 A4" "D4 F4 A4" "D4 F4 A#4" "E4 G4 C5"
        "C#4 E4 A4" "C#4 E4 A4")
    local ost=(0 0 12 0 7 0 10 12) bar r k c
    for ((bar = 1; bar <= 18; bar++)); do
        r=$(midi "${roots[bar - 1]}")
        for k in 0 1 2 3 4 5 6 7; do nt ost "$bar" "$(calc "$k / 2")" sawbass $((r + ost[k])) 0.4 0.5; done
        # kick, snare, hats
        for k in 0 1.5 2 2.5; do nt drums "$bar" "$k" kick 0 0.2 0.55; done
        for k in 1 3; do nt drums "$bar" "$k" snare 0 0.2 0.45; done
        for k in 0.5 1.5 2.5 3.5; do nt drums "$bar" "$k" ohat 0 0.2 0.12; done
        for k in 0 1 2 3; do nt drums "$bar" "$k" hat 0 0.2 0.08; done
        # a tom fill closes every other bar
        if [ $((bar % 2)) -eq 0 ]; then
            local toms=(50 47 45 43)
            for k in 0 1 2 3; do nt toms "$bar" "$(calc "3 + $k / 4")" tom "${toms[k]}" 0.25 0.4; done
        fi
        if [ "$bar" -ge 3 ]; then
            for c in $(tones "${chords[bar - 1]}"); do
                nt stab "$bar" 0 stab "$c" 0.5 0.2
                [ $((bar % 4)) -eq 0 ] && nt stab "$bar" 3.5 stab "$c" 0.5 0.16
            done
        fi
    done
    melody lead brass 0.2 11 "G4 1 A#4 1 D5 1.5 C5 0.5  A#4 2 A4 1 G4 1  A4 1 D5 1 F5 1.5 E5 0.5  D5 3 A4 1
        F5 1 D5 1 A#4 1 D5 1  E5 1 G5 1 E5 1 C5 1  C#5 2 E5 2  A4 2 - 2"
    music_finish "$ASSETS/Book 01/Boss/BGM - Boss01.wav" 20 50 50 100 5 -6
}

# Second boss: E minor, 150 bpm, 20 bars (32 s), mono 22050 Hz WAV. A machine beat with
# ringing hats, an octave bass, a square arpeggio from bar 5 and an alarm tune in 9-16.
make_boss02_music() {
    music_start boss02 $FXR 150 20
    PAN[drums]="0.8 0.8" PAN[bass]="0.7 0.7" PAN[arp]="0.6 0.6" PAN[lead]="0.6 0.6"
    local roots=(E2 E2 E2 E2 C2 C2 D2 D2 E2 E2 C2 C2 A1 A1 B1 B1 E2 E2 C2 B1)
    local chords=("E4 G4 B4" "E4 G4 B4" "E4 G4 B4" "E4 G4 B4" "E4 G4 C5" "E4 G4 C5" "D4 F#4 A4" "D4 F#4 A4"
        "E4 G4 B4" "E4 G4 B4" "E4 G4 C5" "E4 G4 C5" "E4 A4 C5" "E4 A4 C5" "D#4 F#4 B4" "D#4 F#4 B4"
        "E4 G4 B4" "E4 G4 B4" "E4 G4 C5" "D#4 F#4 B4")
    local bar r k t
    for ((bar = 1; bar <= 20; bar++)); do
        r=$(midi "${roots[bar - 1]}")
        t=($(tones "${chords[bar - 1]}"))
        for k in 0 1 2 3; do nt drums "$bar" "$k" kick 0 0.2 0.55; done
        for k in 1 3; do nt drums "$bar" "$k" snare 0 0.2 0.4; done
        for k in $(seq 0 15); do
            nt drums "$bar" "$(calc "$k / 4")" metal 0 0.2 "$( [ $((k % 4)) -eq 2 ] && echo 0.16 || echo 0.07)"
        done
        for k in 0 1 2 3 4 5 6 7; do nt bass "$bar" "$(calc "$k / 2")" sawbass $((r + 12 * (k % 2))) 0.35 0.42; done
        if [ "$bar" -ge 5 ]; then
            local order=(0 1 2 1 0 1 2 1 0 1 2 1 0 2 1 2)
            for k in $(seq 0 15); do nt arp "$bar" "$(calc "$k / 4")" sqarp $((t[order[k]] + 12 * (k / 8))) 0.25 0.15; done
        fi
    done
    melody lead sqlead 0.17 9 "B4 1 E5 1 G5 1 F#5 1  E5 2 B4 2  C5 1 E5 1 G5 1 B5 1  A5 2 G5 2
        A5 1 G5 1 E5 1 C5 1  E5 4  D#5 1 F#5 1 A5 1 F#5 1  B5 2 A5 1 F#5 1"
    music_finish "$ASSETS/Book 02/BGM - Boss02.wav" 20 50 50 100 5 -6
}

# ---------------------------------------------------------------------------------------
# Check: format, rate, channels, length, peak and RMS of every sound under data/Assets.
# Fails when a .wav is not 16-bit PCM WAV, an .ogg is not Ogg Vorbis, or a peak reaches
# PEAK_LIMIT dBFS (measured on the decoded audio).
check_sounds() {
    local bad=0 f rel enc bits pk rms dc dur rate ch total=0
    printf '%-62s %-7s %6s %2s %7s %7s %7s\n' "file" "format" "rate" "ch" "length" "peak" "rms"
    while IFS= read -r -d '' f; do
        rel=${f#"$ASSETS/"}
        enc=$(soxi -e "$f")
        bits=$(soxi -b "$f")
        rate=$(soxi -r "$f")
        ch=$(soxi -c "$f")
        dur=$(soxi -D "$f")
        read -r pk rms dc < <(sox "$f" -n stats 2>&1 |
            awk '/^DC offset/ { d = $3 } /^Pk lev dB/ { p = $4 } /^RMS lev dB/ { r = $4 } END { print p, r, d }')
        case $f in
            *.wav)
                [[ $enc == "Signed Integer PCM" && $bits == 16 && $(head -c 4 "$f") == RIFF &&
                    $(od -An -tu2 -j20 -N2 "$f" | tr -d ' ') == 1 ]] || { echo "not plain 16-bit PCM WAV: $rel" >&2; bad=1; }
                enc=wav16 ;;
            *.ogg)
                [[ $enc == Vorbis && $(head -c 4 "$f") == OggS ]] || { echo "not Ogg Vorbis: $rel" >&2; bad=1; }
                enc=vorbis ;;
        esac
        if awk -v p="$pk" -v l="$PEAK_LIMIT" 'BEGIN { exit !(p >= l) }'; then echo "peak too high: $rel ($pk dBFS)" >&2; bad=1; fi
        if awk -v d="$dc" 'BEGIN { exit !(d > 0.01 || d < -0.01) }'; then echo "DC offset: $rel ($dc)" >&2; bad=1; fi
        printf '%-62s %-7s %6s %2s %6.2fs %7s %7s\n' "$rel" "$enc" "$rate" "$ch" "$dur" "$pk" "$rms"
        total=$((total + $(stat -c %s "$f")))
    done < <(find "$ASSETS" -type f \( -name '*.wav' -o -name '*.ogg' \) -print0 | sort -z)
    echo "total size of the sounds: $((total / 1024)) KiB"
    check_loop_points || bad=1
    return $bad
}

# The files the game loops: the step from the last sample to the first must look like
# any other step of the sound (no larger than its 99.9th percentile), or the loop clicks.
LOOPED=("Audios/BGM - Main Menu.ogg" "Book 01/BGM - Book 01 Page 1.ogg" "Book 01/BGM - Book 01 Page 3.ogg"
    "Book 02/BGM - Book 02.ogg" "Book 01/Boss/BGM - Boss01.wav" "Book 02/BGM - Boss02.wav"
    "Book 02/LaserUnleash.ogg" "Book 01/Boss/boss01_walking.ogg")
check_loop_points() {
    local f bad=0
    for f in "${LOOPED[@]}"; do
        sox -D "$ASSETS/$f" -t s16 -c 1 - | python3 -c '
import struct, sys
raw = sys.stdin.buffer.read()
x = struct.unpack("<%dh" % (len(raw) // 2), raw)
steps = sorted(abs(x[i + 1] - x[i]) for i in range(len(x) - 1))
seam, usual = abs(x[0] - x[-1]), steps[int(len(steps) * 0.999)]
print("loop point %-45s step %5d (99.9%% of steps <= %d)" % (sys.argv[1], seam, usual))
sys.exit(seam > usual)' "$f" || { echo "loop point jumps: $f" >&2; bad=1; }
    done
    return $bad
}

main() {
    if [ "${1:-}" = "--check" ]; then
        check_sounds
        return
    fi
    ensure_tools
    T=$(mktemp -d)
    # KEEP_TMP=1 keeps the intermediate files for inspection.
    if [ -n "${KEEP_TMP:-}" ]; then echo "intermediate files: $T"; else trap 'rm -rf "$T"' EXIT; fi
    local parts=(make_player_sounds make_common_sounds make_ui_sounds make_pickup_sounds make_book01_sounds
        make_book02_sounds make_menu_music make_book01_page1_music make_book01_page3_music make_book02_music
        make_boss01_music make_boss02_music) part
    # Naming parts (for instance make_menu_music) remakes only those.
    [ $# -gt 0 ] && parts=("$@")
    for part in "${parts[@]}"; do
        echo "$part" >&2
        "$part"
    done
    check_sounds
    if [ $WARNINGS -ne 0 ]; then
        echo "$WARNINGS sox warning(s): see above" >&2
        exit 1
    fi
}

main "$@"
