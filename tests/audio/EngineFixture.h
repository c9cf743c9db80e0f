#pragma once

// Fixture of the audio system tests: a SystemEngine without a window whose sound
// library mixes offline (the test renders the output itself), levels written from
// small descriptions of objects with audio sources, and log inspection.

#include "AudioTestSupport.h"

#include "audio/Audio.h"
#include "audio/AudioEngine.h"
#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "core/SystemEngine.h"
#include "scene/GameObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace AudioTesting {

// An object of a test level: a transform, then the audio components described.
struct Speaker {
    std::string name;
    std::string clip; // empty: no AudioSource
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    bool listener = false; // an AudioListener after the source
};

// The "<Item type=\"AudioSource\">" element of a component list.
std::string SourceItem(const std::string& clip, float volume, bool loop, bool playOnAwake);
std::string LevelDocument(const std::string& levelName, const std::vector<Speaker>& objects);

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the engine (offline output unless the test changed the output first).
    void StartEngine();
    AudioEngine& Engine() { return SystemEngine::system->audio; }

    // Writes a level, loads it and runs the frame that starts it.
    void LoadLevel(const std::string& file, const std::vector<Speaker>& objects);
    void Frames(int count);
    AudioSource* SourceOf(const std::string& objectName);

    // Renders `frames` output frames (interleaved stereo).
    std::vector<float> Render(std::size_t frames);
    std::uint64_t Clock();
    // The file written under the test folder, as a path the engine accepts.
    std::string WriteClip(const std::string& name, const std::vector<float>& stereo);

    // Messages logged since the engine was created.
    std::vector<std::string> Logged() const;
    std::size_t CountLogged(const std::string& fragment) const;

    std::filesystem::path folder;
    std::size_t baseline = 0;
    std::size_t logMark = 0;
};

// Largest |out[i] - expected[i] * gain| over `count` samples from the given offsets.
float MaxError(const std::vector<float>& out, std::size_t from, const std::vector<float>& expected,
               std::size_t expectedFrom, std::size_t count, float gain = 1.0f);
float MaxAbs(const std::vector<float>& out, std::size_t from = 0, std::size_t count = SIZE_MAX);
// Stereo clip of `frames` frames holding `value` in both channels.
std::vector<float> Constant(std::size_t frames, float value);

} // namespace AudioTesting
