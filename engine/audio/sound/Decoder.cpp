// The sound library's file decoding (audio/sound/DecoderInternal.h): Ogg Vorbis with
// stb_vorbis, WAV through the platform's audio conversions.

#include "audio/sound/DecoderInternal.h"

#include "platform/AudioDevice.h"
#include "platform/Platform.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace SoundLib::Detail {

namespace {

// Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, no reflection, initial value
// and final xor 0.
const std::array<std::uint32_t, 256>& OggCrcTable()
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
    return table;
}

std::uint32_t ReadLE32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Longest sound accepted, in source frames: guards against a stream that claims or
// decodes to an absurd length (about 6 hours at 48 kHz).
constexpr std::uint64_t MaxSourceFrames = 1ull << 30;
// Largest memory the Vorbis decoder may use for one stream's tables and scratch.
constexpr std::size_t MaxArena = MaxVorbisArena;

// The second packet of a Vorbis stream, the comment header, gathered from the pages
// from the second on (a packet goes on while its segments are 255 bytes long). Empty
// when the stream ends first. Called after CheckOggPages.
std::vector<unsigned char> CommentPacket(const unsigned char* bytes, std::size_t size)
{
    std::vector<unsigned char> packet;
    std::size_t at = 0;
    for (int page = 0; at + 27 <= size; ++page) {
        const unsigned segments = bytes[at + 26];
        std::size_t body = at + 27 + segments;
        for (unsigned s = 0; s < segments; ++s) {
            const unsigned length = bytes[at + 27 + s];
            if (page >= 1) {
                packet.insert(packet.end(), bytes + body, bytes + body + length);
                if (length < 255) return packet;
            }
            body += length;
        }
        at = body;
    }
    return std::vector<unsigned char>();
}

// The comment header of a Vorbis stream holds its lengths inside the packet: the
// decoder takes a length read past the packet's end, or one the packet cannot hold,
// at its word and writes far outside its memory.
bool CheckVorbisComments(const unsigned char* bytes, std::size_t size, std::string& error)
{
    const std::vector<unsigned char> packet = CommentPacket(bytes, size);
    std::size_t at = 7; // packet type 3, "vorbis"
    auto length = [&](std::uint64_t& value) {
        if (packet.size() < at + 4) return false;
        value = ReadLE32(packet.data() + at);
        at += 4;
        return true;
    };
    std::uint64_t vendor = 0, count = 0;
    bool whole = packet.size() >= 7 && packet[0] == 3 && std::memcmp(packet.data() + 1, "vorbis", 6) == 0 &&
                 length(vendor) && vendor <= packet.size() - at;
    if (whole) {
        at += static_cast<std::size_t>(vendor);
        whole = length(count) && count <= (packet.size() - at) / 4;
    }
    for (std::uint64_t i = 0; whole && i < count; ++i) {
        std::uint64_t comment = 0;
        whole = length(comment) && comment <= packet.size() - at;
        if (whole) at += static_cast<std::size_t>(comment);
    }
    if (!whole || at >= packet.size()) {
        error = "damaged Ogg Vorbis comment header";
        return false;
    }
    return true;
}

// Checks an Ogg Vorbis file and opens it for decoding (null, with the reason, when it
// cannot be). The decoder works inside one arena of ours: a damaged setup header can
// neither leak its allocations nor ask for unbounded memory. The arena grows until the
// stream's tables fit.
stb_vorbis* OpenVorbis(const unsigned char* bytes, std::size_t size, std::vector<char>& arena, std::string& error)
{
    if (!CheckOggPages(bytes, size, error)) return nullptr;
    if (!CheckVorbisComments(bytes, size, error)) return nullptr;
    if (size > static_cast<std::size_t>(INT_MAX)) {
        error = "file too large";
        return nullptr;
    }
    std::size_t arenaSize = FirstVorbisArena;
    int code = 0;
    stb_vorbis* vorbis = nullptr;
    for (;;) {
        arena.assign(arenaSize, 0);
        stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
        vorbis = stb_vorbis_open_memory(bytes, static_cast<int>(size), &code, &alloc);
        if (vorbis || code != VORBIS_outofmem || arenaSize >= MaxArena) break;
        arenaSize *= 2;
    }
    if (!vorbis) error = "not an Ogg Vorbis stream (decoder error " + std::to_string(code) + ")";
    return vorbis;
}

Result DecodeVorbis(const unsigned char* bytes, std::size_t size, std::vector<float>& samples, std::string& error)
{
    std::vector<char> arena;
    stb_vorbis* vorbis = OpenVorbis(bytes, size, arena, error);
    if (!vorbis) return Result::FileBad;
    stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    const int channels = info.channels;
    const int rate = static_cast<int>(info.sample_rate);
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 768000) {
        stb_vorbis_close(vorbis);
        error = "unsupported Ogg Vorbis layout: " + std::to_string(channels) + " channels at " + std::to_string(rate) +
                " Hz";
        return Result::FileBad;
    }
    // The last page's position gives the length; the decoder must not run past it.
    const std::uint64_t declared = stb_vorbis_stream_length_in_samples(vorbis);
    if (declared > MaxSourceFrames) {
        stb_vorbis_close(vorbis);
        error = "stream too long";
        return Result::FileBad;
    }

    std::vector<float> interleaved;
    interleaved.reserve(static_cast<std::size_t>(declared) * static_cast<std::size_t>(channels));
    std::uint64_t frames = 0;
    for (;;) {
        int frameChannels = 0;
        float** outputs = nullptr;
        int count = stb_vorbis_get_frame_float(vorbis, &frameChannels, &outputs);
        if (count <= 0) break;
        if (frameChannels != channels) {
            stb_vorbis_close(vorbis);
            error = "channel count changes inside the stream";
            return Result::FileBad;
        }
        frames += static_cast<std::uint64_t>(count);
        if (frames > declared + 8192 || frames > MaxSourceFrames) {
            stb_vorbis_close(vorbis);
            error = "stream decodes past its stated length";
            return Result::FileBad;
        }
        std::size_t at = interleaved.size();
        interleaved.resize(at + static_cast<std::size_t>(count) * static_cast<std::size_t>(channels));
        float* out = interleaved.data() + at;
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c) *out++ = outputs[c][i];
    }
    int failure = stb_vorbis_get_error(vorbis);
    stb_vorbis_close(vorbis);
    if (failure != VORBIS__no_error) {
        error = "corrupt Ogg Vorbis data (decoder error " + std::to_string(failure) + ")";
        return Result::FileBad;
    }

    if (rate == Host::AudioSampleRate && channels <= 2) {
        if (channels == 2) {
            samples = std::move(interleaved);
        } else {
            samples.resize(static_cast<std::size_t>(frames) * 2);
            for (std::size_t i = 0; i < frames; ++i) samples[2 * i] = samples[2 * i + 1] = interleaved[i];
        }
        return Result::Ok;
    }
    samples.clear();
    if (!Host::ConvertToDeviceFormat(interleaved.data(), static_cast<std::size_t>(frames), channels, rate, samples,
                                     error))
        return Result::FileBad;
    return Result::Ok;
}

} // namespace

Result ProbeVorbis(const unsigned char* bytes, std::size_t size, int& channels, int& sampleRate, std::uint64_t& frames,
                   std::size_t& arenaBytes, std::string& error)
{
    std::vector<char> arena;
    stb_vorbis* vorbis = OpenVorbis(bytes, size, arena, error);
    if (!vorbis) return Result::FileBad;
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    channels = info.channels;
    sampleRate = static_cast<int>(info.sample_rate);
    frames = stb_vorbis_stream_length_in_samples(vorbis);
    stb_vorbis_close(vorbis);
    // The memory the whole decoding opens and decodes the stream in.
    arenaBytes = arena.size();
    if (channels < 1 || channels > 8 || sampleRate < 1000 || sampleRate > 768000) {
        error = "unsupported Ogg Vorbis layout: " + std::to_string(channels) + " channels at " +
                std::to_string(sampleRate) + " Hz";
        return Result::FileBad;
    }
    if (frames > MaxSourceFrames) {
        error = "stream too long";
        return Result::FileBad;
    }
    return Result::Ok;
}

bool CheckOggPages(const unsigned char* bytes, std::size_t size, std::string& error)
{
    const auto& table = OggCrcTable();
    std::size_t at = 0;
    bool ended = false;
    int pages = 0;
    while (at < size) {
        if (size - at < 27 || std::memcmp(bytes + at, "OggS", 4) != 0 || bytes[at + 4] != 0) {
            error = "damaged Ogg page at byte " + std::to_string(at);
            return false;
        }
        const unsigned segments = bytes[at + 26];
        if (size - at < 27 + static_cast<std::size_t>(segments)) {
            error = "Ogg page cut short at byte " + std::to_string(at);
            return false;
        }
        std::size_t length = 27 + segments;
        for (unsigned s = 0; s < segments; ++s) length += bytes[at + 27 + s];
        if (size - at < length) {
            error = "Ogg page cut short at byte " + std::to_string(at);
            return false;
        }
        std::uint32_t crc = 0;
        for (std::size_t i = 0; i < length; ++i) {
            unsigned char byte = (i >= 22 && i < 26) ? 0 : bytes[at + i];
            crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
        }
        if (crc != ReadLE32(bytes + at + 22)) {
            error = "Ogg page checksum mismatch at byte " + std::to_string(at);
            return false;
        }
        ended = (bytes[at + 5] & 0x04) != 0;
        at += length;
        ++pages;
    }
    if (pages == 0 || !ended) {
        error = "Ogg stream has no end (file truncated?)";
        return false;
    }
    return true;
}

bool CheckWavChunks(const unsigned char* bytes, std::size_t size, std::string& error)
{
    // After "RIFF", its size and "WAVE": chunks of a four-letter id, a 32-bit size and
    // that many bytes (and a pad byte after an odd size, which the last chunk may lack).
    bool format = false, data = false;
    std::size_t at = 12;
    while (at < size && !(format && data)) {
        if (size - at < 8) {
            error = "WAV chunk header cut short at byte " + std::to_string(at);
            return false;
        }
        const std::uint32_t length = ReadLE32(bytes + at + 4);
        if (length > size - at - 8) {
            error = "WAV chunk \"" + std::string(reinterpret_cast<const char*>(bytes + at), 4) + "\" at byte " +
                    std::to_string(at) + " runs past the end of the file";
            return false;
        }
        format = format || std::memcmp(bytes + at, "fmt ", 4) == 0;
        data = data || std::memcmp(bytes + at, "data", 4) == 0;
        at += 8 + static_cast<std::size_t>(length) + (length & 1u);
    }
    if (!format || !data) {
        error = format ? "WAV file without a data chunk" : "WAV file without a format chunk";
        return false;
    }
    return true;
}

Result DecodeMemory(const unsigned char* bytes, std::size_t size, std::vector<float>& samples, std::string& error)
{
    samples.clear();
    Result result = Result::FileBad;
    if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0) {
        result = DecodeVorbis(bytes, size, samples, error);
    } else if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0) {
        // The chunks are checked first: a size read from a damaged file must not make
        // the decoder set aside memory the file cannot fill.
        result = CheckWavChunks(bytes, size, error) && Host::DecodeWav(bytes, size, samples, error) ? Result::Ok
                                                                                                    : Result::FileBad;
        if (result == Result::Ok && samples.size() / 2 > MaxSourceFrames) {
            error = "sound too long";
            result = Result::FileBad;
        }
    } else {
        error = size == 0 ? "empty file" : "not an Ogg Vorbis or WAV file";
    }
    // Damaged data that still decodes must not feed the mixer infinities or NaNs.
    if (result == Result::Ok &&
        std::any_of(samples.begin(), samples.end(), [](float v) { return !std::isfinite(v); })) {
        error = "sound data decodes to invalid samples";
        result = Result::FileBad;
    }
    if (result != Result::Ok) samples.clear();
    return result;
}

Result ReadFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error)
{
    std::error_code code;
    if (!std::filesystem::is_regular_file(Host::PathFromUtf8(path), code)) {
        error = "cannot open " + path;
        return Result::FileNotFound;
    }
    std::ifstream in(Host::PathFromUtf8(path), std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return Result::FileNotFound;
    }
    in.seekg(0, std::ios::end);
    std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    bytes.assign(length > 0 ? static_cast<std::size_t>(length) : 0, 0);
    if (length < 0 || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot read " + path;
        return Result::FileNotFound;
    }
    return Result::Ok;
}

Result DecodeFile(const std::string& path, std::vector<float>& samples, std::string& error)
{
    std::vector<unsigned char> bytes;
    Result result = ReadFile(path, bytes, error);
    if (result != Result::Ok) return result;
    result = DecodeMemory(bytes.data(), bytes.size(), samples, error);
    if (result != Result::Ok) error = path + ": " + error;
    return result;
}

} // namespace SoundLib::Detail
