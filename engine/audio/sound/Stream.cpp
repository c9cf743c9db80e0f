// Streamed sounds (audio/sound/StreamInternal.h): what a long sound is kept as, its
// decoding play after play, and the ring each playing channel reads.

#include "audio/sound/StreamInternal.h"

#include "audio/sound/DecoderInternal.h"
#include "platform/AudioDevice.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SoundLib::Detail {

namespace {

// Source frames put into a converter at a time, and silence put in at the end: those
// of the whole conversion (Host::DecodeWav, Host::ConvertToDeviceFormat). SDL's
// resampler does not carry its place from one piece to the next, so the same pieces
// are what give the same samples.
constexpr std::size_t SliceFrames = 16384;
constexpr std::size_t SilenceFrames = 1024;

// Frames of the mixing format one play gives: what the whole conversion keeps.
std::uint64_t MixingFrames(std::uint64_t sourceFrames, int sampleRate)
{
    return sampleRate == SampleRate
               ? sourceFrames
               : sourceFrames * static_cast<std::uint64_t>(SampleRate) / static_cast<std::uint64_t>(sampleRate);
}

bool IsWav(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

bool IsOgg(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

} // namespace

bool OpenStreamSource(const std::vector<unsigned char>& bytes, float seconds, std::shared_ptr<StreamSource>& source)
{
    source.reset();
    if (!(seconds > 0.0f)) return false;
    auto opened = std::make_shared<StreamSource>();
    std::string error;
    std::uint64_t sourceFrames = 0;
    if (IsOgg(bytes)) {
        if (ProbeVorbis(bytes.data(), bytes.size(), opened->channels, opened->sampleRate, sourceFrames,
                        opened->arenaBytes, error) != Result::Ok)
            return false;
        opened->kind = StreamSource::Kind::Vorbis;
        opened->format = Host::FloatSampleFormat();
        if (static_cast<double>(sourceFrames) < static_cast<double>(seconds) * opened->sampleRate) return false;
        opened->bytes = bytes;
    } else if (IsWav(bytes)) {
        if (!CheckWavChunks(bytes.data(), bytes.size(), error)) return false;
        if (!Host::ReadWavSamples(bytes.data(), bytes.size(), opened->bytes, opened->format, opened->channels,
                                  opened->sampleRate, error))
            return false;
        Host::AudioConverter probe;
        if (!probe.Open(opened->format, opened->channels, opened->sampleRate, error)) return false;
        sourceFrames = opened->bytes.size() / probe.SourceFrameBytes();
        opened->bytes.resize(static_cast<std::size_t>(sourceFrames) * probe.SourceFrameBytes());
        opened->kind = StreamSource::Kind::Samples;
        if (static_cast<double>(sourceFrames) < static_cast<double>(seconds) * opened->sampleRate) return false;
    } else {
        return false;
    }
    opened->frames = MixingFrames(sourceFrames, opened->sampleRate);
    if (opened->frames == 0) return false;
    source = std::move(opened);
    return true;
}

// ----------------------------------------------------------------------------- decoders

class VorbisDecoder final : public StreamDecoder {
public:
    explicit VorbisDecoder(std::shared_ptr<const StreamSource> from) : StreamDecoder(std::move(from)) {}
    ~VorbisDecoder() override
    {
        if (vorbis) stb_vorbis_close(vorbis);
    }

    bool Start(std::string& error)
    {
        arena.assign(source->arenaBytes, 0);
        stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
        int code = 0;
        vorbis = stb_vorbis_open_memory(source->bytes.data(), static_cast<int>(source->bytes.size()), &code, &alloc);
        if (!vorbis) {
            error = "not an Ogg Vorbis stream (decoder error " + std::to_string(code) + ")";
            return false;
        }
        return true;
    }

protected:
    int Produce(std::vector<float>& out) override
    {
        int channels = 0;
        float** outputs = nullptr;
        const int count = stb_vorbis_get_frame_float(vorbis, &channels, &outputs);
        if (count <= 0 || channels != source->channels) return 0;
        // Interleaved in the mixing layout when no converter is needed (mono doubled),
        // else in the file's own layout for the converter.
        const int width = converter ? channels : 2;
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(count) * static_cast<std::size_t>(width));
        float* into = out.data() + at;
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < width; ++c) *into++ = outputs[converter ? c : std::min(c, channels - 1)][i];
        return count;
    }
    void RestartSource() override { stb_vorbis_seek_start(vorbis); }

private:
    std::vector<char> arena;
    stb_vorbis* vorbis = nullptr;
};

class SamplesDecoder final : public StreamDecoder {
public:
    explicit SamplesDecoder(std::shared_ptr<const StreamSource> from) : StreamDecoder(std::move(from)) {}

protected:
    int Produce(std::vector<float>&) override
    {
        const std::size_t frameBytes = converter->SourceFrameBytes();
        const std::size_t left = source->bytes.size() - at;
        const std::size_t bytes = std::min(left, SliceFrames * frameBytes);
        if (bytes == 0) return 0;
        if (!converter->Put(source->bytes.data() + at, bytes)) return 0;
        at += bytes;
        return static_cast<int>(bytes / frameBytes);
    }
    void RestartSource() override { at = 0; }

private:
    std::size_t at = 0;
};

StreamDecoder::StreamDecoder(std::shared_ptr<const StreamSource> from) : source(std::move(from)) {}

StreamDecoder::~StreamDecoder() = default;

std::unique_ptr<StreamDecoder> StreamDecoder::Open(std::shared_ptr<const StreamSource> source, std::string& error)
{
    std::unique_ptr<StreamDecoder> decoder;
    if (source->kind == StreamSource::Kind::Vorbis) {
        auto vorbis = std::make_unique<VorbisDecoder>(source);
        if (!vorbis->Start(error)) return nullptr;
        decoder = std::move(vorbis);
    } else {
        decoder = std::make_unique<SamplesDecoder>(source);
    }
    // The file's own layout goes through SDL's converter unless it is already the
    // mixing format (or mono at its rate, doubled as it is read).
    const bool direct =
        source->kind == StreamSource::Kind::Vorbis && source->sampleRate == SampleRate && source->channels <= 2;
    if (!direct) {
        decoder->converter = std::make_unique<Host::AudioConverter>();
        if (!decoder->converter->Open(source->format, source->channels, source->sampleRate, error)) return nullptr;
    }
    return decoder;
}

int StreamDecoder::Read(float* out, int frames)
{
    if (frames <= 0 || produced >= source->frames) return 0;
    const int limit =
        static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(frames), source->frames - produced));
    int got = 0;
    int silenceRounds = 0;
    while (got < limit) {
        if (pendingAt < pending.size()) {
            const int n = std::min(limit - got, static_cast<int>((pending.size() - pendingAt) / 2));
            std::memcpy(out + static_cast<std::size_t>(got) * 2, pending.data() + pendingAt,
                        static_cast<std::size_t>(n) * 2 * sizeof(float));
            pendingAt += static_cast<std::size_t>(n) * 2;
            got += n;
            continue;
        }
        if (converter) {
            const int n = converter->Get(out + static_cast<std::size_t>(got) * 2, limit - got);
            if (n > 0) {
                got += n;
                continue;
            }
        }
        if (!sourceEnded && !failed) {
            if (converter && source->kind == StreamSource::Kind::Samples) {
                if (Produce(scratch) == 0) sourceEnded = true;
            } else if (converter) {
                // Decoded frames gathered into the whole conversion's slices.
                const std::size_t slice = SliceFrames * static_cast<std::size_t>(source->channels);
                bool ended = false;
                while (staged.size() < slice) {
                    scratch.clear();
                    if (Produce(scratch) == 0) {
                        ended = true;
                        break;
                    }
                    staged.insert(staged.end(), scratch.begin(), scratch.end());
                }
                const std::size_t count = std::min(slice, staged.size());
                if (count > 0 && !converter->Put(staged.data(), count * sizeof(float))) failed = true;
                staged.erase(staged.begin(), staged.begin() + static_cast<std::ptrdiff_t>(count));
                if (ended && staged.empty()) sourceEnded = true;
            } else {
                pending.clear();
                pendingAt = 0;
                if (Produce(pending) == 0) sourceEnded = true;
            }
            continue;
        }
        // The source is over: a converter gives what it holds back once silence
        // follows; without one (or a converter that gives nothing more), the play is
        // padded with silence to its length.
        if (converter && !failed && silenceRounds < 64) {
            ++silenceRounds;
            if (!converter->PutSilence(SilenceFrames)) failed = true;
            continue;
        }
        std::fill(out + static_cast<std::size_t>(got) * 2, out + static_cast<std::size_t>(limit) * 2, 0.0f);
        got = limit;
    }
    // Damaged data that still decodes must not feed the mixer infinities or NaNs.
    for (int i = 0; i < got * 2; ++i)
        if (!std::isfinite(out[i])) out[i] = 0.0f;
    produced += static_cast<std::uint64_t>(got);
    return got;
}

void StreamDecoder::Rewind()
{
    produced = 0;
    pending.clear();
    pendingAt = 0;
    staged.clear();
    sourceEnded = false;
    failed = false;
    if (converter) converter->Clear();
    RestartSource();
}

// ----------------------------------------------------------------------------- ring

void Stream::Fill()
{
    for (;;) {
        const std::uint64_t end = written.load(std::memory_order_relaxed);
        const std::uint64_t free = Capacity - (end - consumed.load(std::memory_order_acquire));
        if (free == 0) return;
        const std::uint64_t at = end % Capacity;
        const int room = static_cast<int>(std::min<std::uint64_t>(free, Capacity - at));
        int got = decoder->Read(ring.data() + at * 2, room);
        if (got == 0) {
            // One play is over: the next follows at once (the mixer decides whether it
            // is heard).
            decoder->Rewind();
            got = decoder->Read(ring.data() + at * 2, room);
            if (got == 0) return;
        }
        written.store(end + static_cast<std::uint64_t>(got), std::memory_order_release);
    }
}

} // namespace SoundLib::Detail
