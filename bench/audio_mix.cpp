// Mixing cost of the engine's sound library against SDL2_mixer, offline.
//
// Workload: 64 simultaneous voices for 10 s of 48 kHz stereo float output, rendered
// in buffers of 1024 frames (the device buffer size):
//   16 Ogg one-shots (test.ogg, 0.5 s, 44.1 kHz mono), started again when they end
//   16 Ogg loops     (loop.ogg, 2 s, 48 kHz stereo)
//   16 WAV one-shots (1 s, 16-bit 44.1 kHz mono / 0.3 s 8-bit 22.05 kHz mono), restarted
//   16 WAV loops     (3 s, 16-bit 48 kHz stereo / 1.5 s float 32 kHz stereo)
// Every fourth voice fades: 2 s down to 10 %, 2 s back up, and so on.
//
// Ours: an offline system (OutputType::Offline) rendered with System::mix; the
// fades are fade points on the output clock, ramped per frame.
//
// SDL2_mixer: SDL2_mixer only mixes inside the callback of the audio device it opens,
// which runs in real time. To time its mixing offline, this program defines
// SDL_OpenAudioDevice itself: when SDL2_mixer opens its device (the dummy driver),
// the call is passed on to SDL with a silent callback, and SDL2_mixer's own mixing
// callback is kept and then called directly on a buffer, exactly as SDL would call
// it. Fades are per-buffer Mix_Volume steps (its own fades follow the wall clock,
// which means nothing offline); a buffer-rate volume step is what its fades do.
//
// Both sides pay for their control calls inside the timed loop (checking for ended
// one-shots and starting them again; SDL2_mixer's volume steps).
// CPU time is the thread's own (CLOCK_THREAD_CPUTIME_ID); each side runs 7 times,
// alternating, and the median is reported.

#include "audio/sound/SoundLib.h"
#include "audio/WavWriter.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// ----------------------------------------------------------------------------- SDL2_mixer's callback

bool captureMixer = false;
SDL_AudioCallback mixerCallback = nullptr;
void* mixerUserData = nullptr;

void SilentCallback(void*, Uint8* stream, int length) { std::memset(stream, 0, static_cast<std::size_t>(length)); }

} // namespace

extern "C" SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                                 SDL_AudioSpec* obtained, int allowed_changes)
{
    using Open = SDL_AudioDeviceID (*)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
    static Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "SDL_OpenAudioDevice"));
    if (!real) return 0;
    SDL_AudioSpec wanted = *desired;
    if (captureMixer) {
        mixerCallback = wanted.callback;
        mixerUserData = wanted.userdata;
        wanted.callback = &SilentCallback;
        wanted.userdata = nullptr;
    }
    return real(device, iscapture, &wanted, obtained, allowed_changes);
}

namespace {

constexpr int Voices = 64;
constexpr int Block = 1024;
constexpr int Seconds = 10;
constexpr int Blocks = Seconds * 48000 / Block; // 468 buffers, 9.98 s
constexpr int Runs = 7;

double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Clip {
    std::string path;
    const char* label;
    double seconds;
};

struct VoicePlan {
    int clip;
    bool loop;
    bool fades;
    float volume;
};

std::vector<VoicePlan> Plan()
{
    std::vector<VoicePlan> plan;
    for (int i = 0; i < Voices; ++i) {
        const int group = i / 16; // 0 Ogg one-shot, 1 Ogg loop, 2 WAV one-shot, 3 WAV loop
        const int clip = group == 0 ? 0 : group == 1 ? 1 : group == 2 ? 2 + i % 2 : 4 + i % 2;
        plan.push_back(VoicePlan{clip, group % 2 == 1, i % 4 == 3, 0.2f + 0.05f * static_cast<float>(i % 16)});
    }
    return plan;
}

// The fade envelope: 2 s down to 0.1, 2 s back up, ... (a multiple of the volume).
float FadeAt(double seconds)
{
    const double phase = std::fmod(seconds, 4.0);
    return static_cast<float>(phase < 2.0 ? 1.0 - 0.45 * phase : 0.1 + 0.45 * (phase - 2.0));
}

double Rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float v : samples) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// ----------------------------------------------------------------------------- ours

struct OursResult {
    double seconds;
    double rms;
};

OursResult RunOurs(const std::vector<Clip>& clips, const std::vector<VoicePlan>& plan)
{
    SoundLib::System* system = nullptr;
    SoundLib::System_Create(&system);
    system->setOutput(SoundLib::OutputType::Offline);
    system->setSoftwareChannels(Voices);
    system->init(256, 0, nullptr);
    SoundLib::ChannelGroup master;
    system->getMasterChannelGroup(&master);
    std::vector<SoundLib::Sound*> sounds;
    for (const Clip& clip : clips) {
        SoundLib::Sound* sound = nullptr;
        if (system->createSound(clip.path.c_str(), SoundLib::ModeDefault, &sound) != SoundLib::Result::Ok) {
            std::fprintf(stderr, "cannot load %s: %s\n", clip.path.c_str(), system->getLastError().c_str());
            std::exit(1);
        }
        sounds.push_back(sound);
    }
    std::vector<float> buffer(Block * 2);
    std::vector<float> output;
    output.reserve(static_cast<std::size_t>(Blocks) * Block * 2);

    const double start = ThreadSeconds();
    std::vector<SoundLib::Channel> channels(Voices);
    for (int i = 0; i < Voices; ++i) {
        const VoicePlan& voice = plan[static_cast<std::size_t>(i)];
        SoundLib::Sound* sound = sounds[static_cast<std::size_t>(voice.clip)];
        system->playSound(sound, master, true, &channels[static_cast<std::size_t>(i)]);
        SoundLib::Channel& channel = channels[static_cast<std::size_t>(i)];
        channel.setMode(voice.loop ? SoundLib::LoopNormal : SoundLib::LoopOff);
        channel.setVolume(voice.volume);
        if (voice.fades)
            for (int second = 0; second <= Seconds; second += 2)
                channel.addFadePoint(static_cast<std::uint64_t>(second) * 48000, FadeAt(second));
        channel.setPaused(false);
    }
    for (int block = 0; block < Blocks; ++block) {
        for (int i = 0; i < Voices; ++i) {
            const VoicePlan& voice = plan[static_cast<std::size_t>(i)];
            if (voice.loop) continue;
            bool playing = false;
            channels[static_cast<std::size_t>(i)].isPlaying(&playing);
            if (playing) continue;
            SoundLib::Channel& channel = channels[static_cast<std::size_t>(i)];
            system->playSound(sounds[static_cast<std::size_t>(voice.clip)], master, false, &channel);
            channel.setVolume(voice.volume);
            if (voice.fades) {
                std::uint64_t now = 0;
                system->getDSPClock(&now);
                const double at = static_cast<double>(now) / 48000.0;
                const double next = std::floor(at / 2.0) * 2.0 + 2.0;
                channel.addFadePoint(now, FadeAt(at));
                channel.addFadePoint(static_cast<std::uint64_t>(next * 48000.0), FadeAt(next));
            }
        }
        system->update();
        system->mix(buffer.data(), Block);
        output.insert(output.end(), buffer.begin(), buffer.end());
    }
    const double elapsed = ThreadSeconds() - start;
    system->release();
    return OursResult{elapsed, Rms(output)};
}

// ----------------------------------------------------------------------------- SDL2_mixer

struct MixerSide {
    std::vector<Mix_Chunk*> chunks;
};

OursResult RunMixer(MixerSide& mixer, const std::vector<VoicePlan>& plan)
{
    std::vector<float> buffer(Block * 2);
    std::vector<float> output;
    output.reserve(static_cast<std::size_t>(Blocks) * Block * 2);
    Mix_HaltChannel(-1);

    const double start = ThreadSeconds();
    for (int i = 0; i < Voices; ++i) {
        const VoicePlan& voice = plan[static_cast<std::size_t>(i)];
        Mix_Volume(i, static_cast<int>(std::lround(voice.volume * MIX_MAX_VOLUME)));
        Mix_PlayChannel(i, mixer.chunks[static_cast<std::size_t>(voice.clip)], voice.loop ? -1 : 0);
    }
    for (int block = 0; block < Blocks; ++block) {
        const double now = static_cast<double>(block) * Block / 48000.0;
        for (int i = 0; i < Voices; ++i) {
            const VoicePlan& voice = plan[static_cast<std::size_t>(i)];
            if (voice.fades) Mix_Volume(i, static_cast<int>(std::lround(voice.volume * FadeAt(now) * MIX_MAX_VOLUME)));
            if (!voice.loop && !Mix_Playing(i))
                Mix_PlayChannel(i, mixer.chunks[static_cast<std::size_t>(voice.clip)], 0);
        }
        mixerCallback(mixerUserData, reinterpret_cast<Uint8*>(buffer.data()),
                      Block * 2 * static_cast<int>(sizeof(float)));
        output.insert(output.end(), buffer.begin(), buffer.end());
    }
    const double elapsed = ThreadSeconds() - start;
    return OursResult{elapsed, Rms(output)};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// CPU milliseconds per second of audio to load `clip`, `repeats` times.
double OursDecode(const Clip& clip, int repeats)
{
    SoundLib::System* system = nullptr;
    SoundLib::System_Create(&system);
    const double start = ThreadSeconds();
    for (int i = 0; i < repeats; ++i) {
        SoundLib::Sound* sound = nullptr;
        system->createSound(clip.path.c_str(), SoundLib::ModeDefault, &sound);
        sound->release();
    }
    const double elapsed = ThreadSeconds() - start;
    system->release();
    return elapsed * 1000.0 / (repeats * clip.seconds);
}

double MixerDecode(const Clip& clip, int repeats)
{
    const double start = ThreadSeconds();
    for (int i = 0; i < repeats; ++i) Mix_FreeChunk(Mix_LoadWAV(clip.path.c_str()));
    return (ThreadSeconds() - start) * 1000.0 / (repeats * clip.seconds);
}

} // namespace

int main()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lumora_bench_audio";
    std::filesystem::create_directories(folder);
    using AudioTest::WavEncoding;
    auto wav = [&](const char* name, double seconds, int channels, int rate, WavEncoding encoding, double frequency) {
        const std::size_t frames = static_cast<std::size_t>(seconds * rate);
        std::vector<float> samples(frames * static_cast<std::size_t>(channels));
        for (std::size_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                    0.4f * static_cast<float>(
                               std::sin(2.0 * M_PI * frequency * (1.0 + 0.5 * c) * static_cast<double>(i) / rate));
        AudioTest::WriteWav(folder / name, samples, channels, rate, encoding);
        return (folder / name).string();
    };
    const std::vector<Clip> clips = {
        {std::string(LUMORA_SOURCE_DIR) + "/data/LumoraLib/test.ogg", "Ogg Vorbis 44.1 kHz mono", 0.5},
        {std::string(LUMORA_SOURCE_DIR) + "/tests/audio/data/loop.ogg", "Ogg Vorbis 48 kHz stereo", 2.0},
        {wav("a.wav", 1.0, 1, 44100, WavEncoding::Pcm16, 330.0), "WAV 16-bit 44.1 kHz mono", 1.0},
        {wav("b.wav", 0.3, 1, 22050, WavEncoding::Pcm8, 550.0), "WAV 8-bit 22.05 kHz mono", 0.3},
        {wav("c.wav", 3.0, 2, 48000, WavEncoding::Pcm16, 220.0), "WAV 16-bit 48 kHz stereo", 3.0},
        {wav("d.wav", 1.5, 2, 32000, WavEncoding::Float32, 440.0), "WAV float 32 kHz stereo", 1.5},
    };
    const std::vector<VoicePlan> plan = Plan();

    // SDL2_mixer on the dummy driver, its mixing callback captured.
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    Mix_Init(MIX_INIT_OGG);
    captureMixer = true;
    if (Mix_OpenAudio(48000, AUDIO_F32SYS, 2, Block) != 0) {
        std::fprintf(stderr, "Mix_OpenAudio: %s\n", Mix_GetError());
        return 1;
    }
    captureMixer = false;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    if (!mixerCallback || frequency != 48000 || format != AUDIO_F32SYS || channels != 2) {
        std::fprintf(stderr, "SDL2_mixer's callback was not captured or its format differs (%d Hz, %d channels)\n",
                     frequency, channels);
        return 1;
    }
    Mix_AllocateChannels(Voices);
    MixerSide mixer;
    for (const Clip& clip : clips) {
        Mix_Chunk* chunk = Mix_LoadWAV(clip.path.c_str());
        if (!chunk) {
            std::fprintf(stderr, "SDL2_mixer cannot load %s: %s\n", clip.path.c_str(), Mix_GetError());
            return 1;
        }
        mixer.chunks.push_back(chunk);
    }

    std::vector<double> ours, theirs;
    double oursRms = 0.0, theirsRms = 0.0;
    for (int run = 0; run < Runs; ++run) {
        OursResult a = RunOurs(clips, plan);
        OursResult b = RunMixer(mixer, plan);
        ours.push_back(a.seconds);
        theirs.push_back(b.seconds);
        oursRms = a.rms;
        theirsRms = b.rms;
    }
    const double oursMs = Median(ours) * 1000.0;
    const double theirsMs = Median(theirs) * 1000.0;
    const double audioSeconds = static_cast<double>(Blocks) * Block / 48000.0;

    std::printf("Sound mixing, offline: %d voices (Ogg and WAV one-shots restarted when they end, Ogg and WAV\n"
                "loops, a quarter of them fading), %.2f s of 48 kHz stereo float in %d-frame buffers.\n"
                "SDL2_mixer %d.%d.%d is timed by calling its own mixing callback directly (captured from its\n"
                "device on the dummy driver by defining SDL_OpenAudioDevice here); its fades are per-buffer\n"
                "Mix_Volume steps. CPU time of this thread, median of %d runs. The output RMS (neither side\n"
                "clips; the clips start in phase, hence the level) shows both mixed the same voices.\n\n",
                Voices, audioSeconds, Block, SDL_MIXER_MAJOR_VERSION, SDL_MIXER_MINOR_VERSION, SDL_MIXER_PATCHLEVEL,
                Runs);
    std::printf("  %-22s %10s %10s %14s %12s\n", "", "median ms", "min ms", "% of 1 core", "output RMS");
    std::printf("  %-22s %10.2f %10.2f %13.3f%% %12.4f\n", "ours (SoundLib)", oursMs,
                *std::min_element(ours.begin(), ours.end()) * 1000.0, oursMs / 10.0 / audioSeconds, oursRms);
    std::printf("  %-22s %10.2f %10.2f %13.3f%% %12.4f\n", "SDL2_mixer", theirsMs,
                *std::min_element(theirs.begin(), theirs.end()) * 1000.0, theirsMs / 10.0 / audioSeconds, theirsRms);
    std::printf(
        "  ratio ours / SDL2_mixer: %.2f (goal <= 1.0); ours uses %.3f%% of one core in real time (goal < 2%%)\n\n",
        oursMs / theirsMs, oursMs / 10.0 / audioSeconds);

    std::printf("Decoding at load, CPU ms per second of audio (to 48 kHz stereo float; SDL2_mixer: Mix_LoadWAV,\n"
                "libvorbisfile for Ogg):\n");
    std::printf("  %-28s %10s %12s\n", "", "ours", "SDL2_mixer");
    for (const Clip& clip : clips) {
        const int repeats = static_cast<int>(std::ceil(20.0 / clip.seconds));
        std::printf("  %-28s %10.3f %12.3f\n", clip.label, OursDecode(clip, repeats), MixerDecode(clip, repeats));
    }

    for (Mix_Chunk* chunk : mixer.chunks) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
