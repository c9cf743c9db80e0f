#pragma once

#include "scene/Component.h"

// Marks the one object that hears the game (usually the main camera). At most one
// listener may be awake at a time; its mute switch mutes all sound.
class LUMORA_API AudioListener : public Component {
    LUMORA_OBJECT(AudioListener, "AudioListener")

public:
    AudioListener() = default;
    AudioListener(const AudioListener& other) = default;
    AudioListener& operator=(const AudioListener& other) = default;
    ~AudioListener() override = default;

    // Mutes (true) or unmutes the master group.
    void ToggleMute(bool value);
    bool IsMute();

private:
    // Refuses a second listener with "No Multiple AudioListener".
    void ComponentAwake() override;
    void ComponentDestroy() override;
};
