#pragma once

// Engine-internal (not installed): sound file decoding for the sound library. A
// whole file becomes interleaved stereo float samples at 48 kHz; Ogg Vorbis and WAV
// files are told apart by their first bytes.

#include "audio/sound/SoundLib.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SoundLib::Detail {

// The whole file; FileNotFound (with a reason) when it cannot be read.
Result ReadFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error);

// FileNotFound when the file cannot be read; FileBad, with a reason, when it is not
// a complete, intact Ogg Vorbis or WAV file.
Result DecodeFile(const std::string& path, std::vector<float>& samples, std::string& error);
Result DecodeMemory(const unsigned char* bytes, std::size_t size, std::vector<float>& samples, std::string& error);

// Checks the Ogg framing of a whole file: the pages follow each other without gaps,
// each page's checksum matches, and the last page ends the stream. A file cut short
// or damaged anywhere fails here before the decoder sees it.
bool CheckOggPages(const unsigned char* bytes, std::size_t size, std::string& error);

// Checks the chunks of a RIFF WAVE file up to its format and data chunks: each one's
// stated size fits in the file. A damaged size fails here, before the decoder sets
// aside memory for it.
bool CheckWavChunks(const unsigned char* bytes, std::size_t size, std::string& error);

// Checks an Ogg Vorbis file as the whole decoding does before it starts (framing,
// checksums, comment header, layout) and opens it once: its channels, rate, length in
// its own frames and the decoder memory it needs. FileBad with a reason otherwise.
Result ProbeVorbis(const unsigned char* bytes, std::size_t size, int& channels, int& sampleRate, std::uint64_t& frames,
                   std::size_t& arenaBytes, std::string& error);

// The decoder memory tried first for a Vorbis stream, and the most it may take.
constexpr std::size_t FirstVorbisArena = 256 * 1024;
constexpr std::size_t MaxVorbisArena = 64u << 20;

} // namespace SoundLib::Detail
