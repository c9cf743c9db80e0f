#pragma once

#include "scene/Component.h"

#include <string>

class Audio;

// The component through which game objects make sound. A source names one clip file,
// owns one channel slot of the audio system (chosen when it awakens; every Play
// reuses it) and plays its clip once or looping at a volume, pauses, resumes, stops,
// fades in and out, switches to another clip and plays unrelated one-shot sounds.
// The static functions act on the whole audio system.
//
// Play does not restart a sound that is still playing. IsPlaying reports what the
// game asked for: it is set by Play and cleared by Stop, ChangeClip and destruction,
// not when a sound ends by itself or fades out.
class LUMORA_API AudioSource : public Component {
    LUMORA_OBJECT(AudioSource, "AudioSource")

public:
    AudioSource();
    AudioSource(const AudioSource& other) = default;
    AudioSource& operator=(const AudioSource& other) = default;
    ~AudioSource() override = default;

    void Play();
    void Play(bool loop);
    void Play(float volume);
    void Play(bool loop, float volume);
    // Plays the file once at that volume in a slot of its own; this source's clip,
    // slot and flags are untouched.
    void PlayOneShot(const std::string& path, float volume);
    void Stop();
    void Pause();
    // Resumes the channel when the source has a clip and its channel is paused.
    void Resume();
    // Pause and resume every registered source (not only this one).
    void PauseAll();
    void ResumeAll();
    // Volume ramps over `seconds` of output samples on what the slot already plays
    // (they start nothing): FadeIn from silence up to the source's volume, FadeOut
    // from it down to silence, after which the channel stops. Both unpause the
    // channel.
    void FadeIn(float seconds);
    void FadeOut(float seconds);
    // Switches to another clip (stopping the current sound); the clip already set is
    // kept as it is. A missing file leaves the source silent. The path stored for
    // documents is not changed.
    void ChangeClip(const std::string& path);

    Audio* GetAudioClip() const { return clip; }
    bool IsPlaying() const { return playing; }
    bool IsLoop() const { return loop; }
    // Sets the flag and the loop mode of the (shared) clip.
    void ToggleLoop(bool value);
    // A stored flag only; it has no effect on sound.
    bool IsMute() const { return muted; }
    void ToggleMute(bool value) { muted = value; }
    float GetVolume() const { return volume; }
    void SetVolume(float value);
    unsigned int GetChannelID() const { return channelID; }
    void SetChannelID(const unsigned int& id) { channelID = id; }

    static void SetMasterVolume(float value);
    // 1 until set.
    static float GetMasterVolume();
    // Stops the channels of all 256 slots.
    static void StopAllAudio();

private:
    void ComponentAwake() override;
    void ComponentDestroy() override;
    void EditorUpdate() override;

    // The file of the clip, loaded at awakening.
    std::string clipPath;
    // Owned by the audio system's clip cache.
    Audio* clip = nullptr;
    unsigned int channelID = 0;
    float volume = 1.0f;
    // Volume last pushed to the channel by EditorUpdate.
    float appliedVolume = 0.0f;
    bool playing = false;
    bool loop = false;
    bool muted = false;
    // Set by PauseAll for the channels it paused.
    bool pausedByPauseAll = false;
    bool playOnAwake = false;

    friend class AudioEngine;
};
