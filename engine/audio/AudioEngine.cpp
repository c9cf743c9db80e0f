#include "audio/AudioEngine.h"

AudioEngine::AudioEngine() = default;
AudioEngine::~AudioEngine() = default;
void AudioEngine::UpdateLibrary() {}
void AudioEngine::RefreshChannels() {}
void AudioEngine::StopAllChannels() {}
void AudioEngine::OnApplicationDeactivated() {}
void AudioEngine::OnApplicationActivated() {}
