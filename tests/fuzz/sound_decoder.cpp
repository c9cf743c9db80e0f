// Fuzz target of the sound decoding: any bytes, decoded as a sound file (Ogg Vorbis or
// WAV, told apart by their first bytes), must neither crash, hang nor leak, and a
// decoded sound is whole stereo frames of finite samples.
#include "audio/sound/DecoderInternal.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Ogg page checksum: CRC-32, polynomial 0x04C11DB7, no reflection, no final xor.
std::uint32_t OggChecksum(const unsigned char* page, std::size_t length)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            entries[i] = r;
        }
        return entries;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char byte = (i >= 22 && i < 26) ? 0 : page[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

// Gives every whole page of an Ogg stream its right checksum, so that mutations reach
// the Vorbis decoder instead of stopping at the page check. False when nothing changed.
bool FixOggChecksums(std::vector<unsigned char>& bytes)
{
    bool changed = false;
    std::size_t at = 0;
    while (bytes.size() - at >= 27 && std::memcmp(bytes.data() + at, "OggS", 4) == 0) {
        const unsigned segments = bytes[at + 26];
        if (bytes.size() - at < 27 + static_cast<std::size_t>(segments)) break;
        std::size_t length = 27 + segments;
        for (unsigned s = 0; s < segments; ++s) length += bytes[at + 27 + s];
        if (bytes.size() - at < length) break;
        const std::uint32_t crc = OggChecksum(bytes.data() + at, length);
        for (int i = 0; i < 4; ++i) {
            const unsigned char byte = static_cast<unsigned char>(crc >> (8 * i));
            changed |= bytes[at + 22 + static_cast<std::size_t>(i)] != byte;
            bytes[at + 22 + static_cast<std::size_t>(i)] = byte;
        }
        at += length;
    }
    return changed;
}

void Decode(const unsigned char* bytes, std::size_t size)
{
    std::vector<float> samples;
    std::string error;
    const SoundLib::Result result = SoundLib::Detail::DecodeMemory(bytes, size, samples, error);
    if (result == SoundLib::Result::Ok) {
        if (samples.size() % 2 != 0) std::abort();
        for (float sample : samples)
            if (!std::isfinite(sample)) std::abort();
    } else if (!samples.empty() || error.empty()) {
        std::abort(); // a refused file gives no samples, and a reason
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Decode(data, size);
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) {
        std::vector<unsigned char> fixed(data, data + size);
        if (FixOggChecksums(fixed)) Decode(fixed.data(), fixed.size());
    }
    return 0;
}
