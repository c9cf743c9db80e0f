#pragma once

// Engine-internal (not installed): streamed sounds. A long sound (music) is kept as
// what its file holds (the Ogg Vorbis bytes, or a WAV file's samples as stored) and
// decoded to the mixing format while it plays: each channel that plays it gets a
// Stream, a ring of decoded frames that a feeder (the sound library's feeding thread,
// or System::mix itself offline) keeps filled ahead and the mixer reads. The mixer
// never decodes, allocates or waits for it: frames not decoded in time are played as
// silence, the sound's place kept.

#include "audio/sound/SoundLib.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Host {
class AudioConverter;
}

namespace SoundLib::Detail {

// What a streamed sound is decoded from.
struct StreamSource {
    enum class Kind { Vorbis, Samples };
    Kind kind = Kind::Vorbis;
    // The Ogg Vorbis file, or the WAV file's samples as stored.
    std::vector<unsigned char> bytes;
    // Samples: their format code (Host), channels and rate. Vorbis: channels and rate,
    // and the decoder memory a stream needs.
    int format = 0;
    int channels = 2;
    int sampleRate = SampleRate;
    std::size_t arenaBytes = 0;
    // Frames of the mixing format in one play of the sound.
    std::uint64_t frames = 0;
};

// Reads a file's bytes as a streamed sound when it lasts at least `seconds`: true with
// `source` set; false with `source` null when it is shorter (to be decoded whole) or
// not a sound the streams read (the whole decoding then says why it fails).
bool OpenStreamSource(const std::vector<unsigned char>& bytes, float seconds, std::shared_ptr<StreamSource>& source);

// Decodes a stream source to the mixing format, play after play: exactly
// source.frames frames a play (cut, or padded with silence), then Read gives 0 until
// Rewind.
class StreamDecoder {
public:
    static std::unique_ptr<StreamDecoder> Open(std::shared_ptr<const StreamSource> source, std::string& error);
    virtual ~StreamDecoder();
    // Up to `frames` frames into `out`; 0 once the play is over.
    int Read(float* out, int frames);
    void Rewind();

protected:
    explicit StreamDecoder(std::shared_ptr<const StreamSource> from);
    // Frames of the source's own decoding (at the mixing format when there is no
    // converter, else as the converter takes them); 0 at its end.
    virtual int Produce(std::vector<float>& out) = 0;
    virtual void RestartSource() = 0;

    std::shared_ptr<const StreamSource> source;
    std::unique_ptr<Host::AudioConverter> converter;

private:
    std::vector<float> pending; // decoded frames not read yet (mixing format)
    std::size_t pendingAt = 0;  // in samples
    std::vector<float> scratch;
    std::vector<float> staged;  // decoded frames waiting to make up a converter slice
    std::uint64_t produced = 0; // frames of this play handed out
    bool sourceEnded = false;
    bool failed = false;
};

// One channel's stream: a ring of decoded frames with one writer (the feeder) and one
// reader (the mixer).
struct Stream {
    static constexpr std::size_t Capacity = 1 << 15; // frames (0.68 s)
    static constexpr int Prefill = 4096;             // frames decoded when it starts

    explicit Stream(std::unique_ptr<StreamDecoder> from) : decoder(std::move(from)), ring(Capacity * 2, 0.0f) {}

    // Feeder: decodes until the ring is full (the sound's plays follow each other).
    void Fill();
    // Mixer: frames ready to read, and where they are (contiguous, up to `frames`).
    std::uint64_t Available() const
    {
        return written.load(std::memory_order_acquire) - consumed.load(std::memory_order_relaxed);
    }
    const float* ReadPointer(std::uint64_t& contiguous) const
    {
        const std::uint64_t at = consumed.load(std::memory_order_relaxed) % Capacity;
        contiguous = Capacity - at;
        return ring.data() + at * 2;
    }
    void Consume(std::uint64_t frames) { consumed.fetch_add(frames, std::memory_order_release); }

    std::unique_ptr<StreamDecoder> decoder;
    std::vector<float> ring;
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::uint64_t> consumed{0};
    // Set when its channel no longer plays: the feeder lets it go.
    std::atomic<bool> retired{false};
};

} // namespace SoundLib::Detail
