#pragma once

#include "core/Time.h"
#include "reflection/Enum.h"
#include "reflection/Reflection.h"
#include "scene/Vector.h"

#include <string>
#include <vector>

class SpriteRenderer;
class Animation;

// A named range of frames of a sprite sheet: frames startIndex..endIndex (inclusive,
// numbered from 0 at the top left, left to right, then row by row), shown for
// secondsPerFrame each, looping or stopping on the last one.
class LUMORA_API AnimationState {
    LUMORA_OBJECT(AnimationState, "AnimationState")

public:
    AnimationState() = default;
    AnimationState(const AnimationState&) = default;
    AnimationState(AnimationState&&) noexcept = default;
    AnimationState& operator=(const AnimationState&) = default;
    AnimationState& operator=(AnimationState&&) noexcept = default;
    virtual ~AnimationState() = default;

    const std::string& GetName() const { return name; }
    // Same name and frame range (loop flag and duration are not compared).
    bool operator==(const AnimationState& other) const
    {
        return name == other.name && startIndex == other.startIndex && endIndex == other.endIndex;
    }

    std::string name;
    unsigned int startIndex = 0;
    unsigned int endIndex = 0;
    // Texture offsets of the first and last frame, derived from the grid.
    Vector2 startUV{0.0f, 0.0f};
    Vector2 endUV{0.0f, 0.0f};
    bool isLoop = false;
    float secondsPerFrame = 1.0f;

private:
    AnimationState(std::string stateName, unsigned int start, unsigned int end)
        : name(std::move(stateName)), startIndex(start), endIndex(end)
    {
    }

    friend class Animation;
};

// Plays named frame ranges out of a sprite sheet cut into columns x rows frames. The
// current frame is kept as the texture offset of its top-left corner; the sprite
// renderer that embeds the animation advances it once per drawing pass and hands the
// offset to its shader. Timing reads the engine clock (Time::GetTimeNow), so runs with
// a virtual clock replay exactly.
class LUMORA_API Animation {
    LUMORA_OBJECT(Animation, "Animation")

public:
    LUMORA_ENUM(State, "Stopped, Paused, Playing");
    enum : unsigned int { Stopped = 0, Paused = 1, Playing = 2 };

    Animation& operator=(const Animation& other) = default;
    virtual ~Animation() = default;

    // Prepares for playing: frame size and state offsets from the grid; starts the
    // first state when playOnAwake is set.
    void AnimationAwake();
    // Advances by the time since the last update, scaled by timeScale (at most one
    // frame per call).
    void AnimationUpdate(float timeScale);

    // Appends a state (no loop, 1 second per frame); throws "Duplicated animation
    // state name!" when one of that name exists.
    AnimationState& AddAnimationState(const std::string& stateName, unsigned int start, unsigned int end);
    // Throws "Animation State not found" for an unknown name.
    AnimationState& GetAnimationState(const std::string& stateName);
    // Throws "Animation State no longer available" when there is no current state.
    AnimationState& GetCurrentAnimationState();
    // Moves to the first frame of the named state (play state untouched); an unknown
    // name changes nothing.
    void ChangeAnimationState(const std::string& stateName);
    // Erases the first state of that name; the current index is left as it is.
    void RemoveAnimationState(const std::string& stateName);

    void Play() { state = Playing; }
    void Pause() { state = Paused; }
    // Stops and rewinds the current state to its first frame.
    void Stop();
    bool IsPaused() const { return state.index == Paused; }
    State GetState() const { return state; }

    // The current frame number, derived from the offset.
    unsigned int GetIndex() const;
    // Shows frame i (state, current state and elapsed time untouched).
    void SetIndex(unsigned int i);

    const std::vector<AnimationState>& GetStates() const { return states; }
    int GetCurrentIndex() const { return currentIndex; }
    const Vector2& GetOffset() const { return uvOffset; }
    const Vector2& GetFrameSize() const { return frameSize; }
    unsigned int GetRows() const { return rows; }
    unsigned int GetColumns() const { return columns; }
    float GetElapsed() const { return elapsed; }

    SpriteRenderer* owner = nullptr;
    unsigned int rows = 1;
    unsigned int columns = 1;
    std::vector<AnimationState> states;
    Vector2 uvOffset{0.0f, 0.0f};
    Vector2 frameSize{0.0f, 0.0f};
    Time::TimePoint lastTime{};
    float elapsed = 0.0f;
    State state;
    int currentIndex = -1;
    bool playOnAwake = false;

private:
    Animation() = default;
    Animation(const Animation& other) = default;

    // Texture offset of frame i.
    Vector2 ConvertToFrame(unsigned int i) const;
    // Frame number of an offset.
    unsigned int FrameOf(const Vector2& offset) const;

    friend class SpriteRenderer;
};
