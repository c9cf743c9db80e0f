/*
 * Turns float samples into a RIFF/WAVE file built whole in memory and written in one go. Each
 * sample is clamped to -1..1, scaled to the chosen integer width and appended little-endian to a
 * data buffer; the header, a 16-byte fmt chunk then the data chunk, is written afterwards because
 * its sizes come from that buffer. Float32 stores each sample's own bits, taken before the clamp.
 */
#pragma once

// Writes WAV files for tests and benchmarks (header-only, no test framework).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace AudioTest {

enum class WavEncoding { Pcm8, Pcm16, Pcm24, Float32 };

// Writes `samples` (interleaved, -1..1) as a WAV file.
inline void WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int channels, int sampleRate,
                     WavEncoding encoding)
{
    // Appends the low `bytes` bytes of `value`, least significant first. A negative PCM value cast
    // to uint32 keeps its two's complement in those bytes, so -1 at 16 bits gives FF FF.
    auto put = [](std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
    };
    // Appends exactly four characters, with no terminator.
    auto tag = [](std::vector<unsigned char>& out, const char* name) { out.insert(out.end(), name, name + 4); };
    const int bytesPerSample = encoding == WavEncoding::Pcm8    ? 1
                               : encoding == WavEncoding::Pcm16 ? 2
                               : encoding == WavEncoding::Pcm24 ? 3
                                                                : 4;
    std::vector<unsigned char> data;
    for (float sample : samples) {
        const float s = std::clamp(sample, -1.0f, 1.0f);
        switch (encoding) {
        case WavEncoding::Pcm8:
            // 8-bit WAV samples are unsigned with silence at 128: -1 gives 1, 0 gives 128, 1 gives
            // 255.
            data.push_back(static_cast<unsigned char>(std::lround(s * 127.0f) + 128));
            break;
        case WavEncoding::Pcm16:
            put(data, static_cast<std::uint32_t>(std::lround(s * 32767.0f)), 2);
            break;
        case WavEncoding::Pcm24:
            put(data, static_cast<std::uint32_t>(std::lround(s * 8388607.0f)), 3);
            break;
        case WavEncoding::Float32: {
            std::uint32_t bits;
            std::memcpy(&bits, &sample, 4);
            put(data, bits, 4);
            break;
        }
        }
    }
    std::vector<unsigned char> file;
    tag(file, "RIFF");
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk header and body
    // (8 + 16), the data chunk header (8) and the data. For 100 data bytes that is 136.
    put(file, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + data.size()), 4);
    tag(file, "WAVE");
    tag(file, "fmt ");
    put(file, 16, 4);
    // Format code 3 marks IEEE float samples, 1 integer PCM.
    put(file, encoding == WavEncoding::Float32 ? 3 : 1, 2);
    put(file, static_cast<std::uint32_t>(channels), 2);
    put(file, static_cast<std::uint32_t>(sampleRate), 4);
    // Byte rate, for example 22050 Hz mono 16-bit gives 44100.
    put(file, static_cast<std::uint32_t>(sampleRate * channels * bytesPerSample), 4);
    put(file, static_cast<std::uint32_t>(channels * bytesPerSample), 2);
    put(file, static_cast<std::uint32_t>(bytesPerSample * 8), 2);
    tag(file, "data");
    put(file, static_cast<std::uint32_t>(data.size()), 4);
    file.insert(file.end(), data.begin(), data.end());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

} // namespace AudioTest
