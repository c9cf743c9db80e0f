/*
 * Stores, reflects and plays named frame ranges of a sprite-sheet grid. The current frame is held
 * only as a texture offset: ConvertToFrame turns a frame number into an offset, and FrameOf turns
 * an offset back into a number by rounding. AnimationAwake must run before playing, because it
 * sets frameSize from the grid and derives each state's startUV and endUV. AnimationUpdate then
 * moves one frame whenever elapsed reaches secondsPerFrame, and past the state's last frame it
 * wraps or pauses. currentIndex selects the state in states, and -1 means there is none.
 */
#include "graphics/Animation.h"

#include "reflection/Serialiser.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

// ----------------------------------------------------------------------------- AnimationState

LUMORA_OBJECT_IMPL(AnimationState)

void AnimationState::Serialise(Serialisation::Serialiser& serialiser)
{
    // The UV offsets are not written; AnimationAwake and AddAnimationState derive them again from
    // the indices.
    serialiser.Element("Name", name);
    serialiser.Element("StartIndex", startIndex);
    serialiser.Element("EndIndex", endIndex);
    serialiser.Element("IsLoop", isLoop);
    serialiser.Element("SecondsPerFrame", secondsPerFrame);
}

void AnimationState::InitReflection(Reflection::Type& type)
{
    type.AddMember<std::string>("Name", LUMORA_OFFSET(AnimationState, name));
    type.AddMember<unsigned int>("Start Index", LUMORA_OFFSET(AnimationState, startIndex));
    type.AddMember<unsigned int>("End Index", LUMORA_OFFSET(AnimationState, endIndex));
    type.AddMember<bool>("Is Loop", LUMORA_OFFSET(AnimationState, isLoop));
    type.AddMember<float>("Seconds Per Frame", LUMORA_OFFSET(AnimationState, secondsPerFrame));
}

// ----------------------------------------------------------------------------- Animation

LUMORA_OBJECT_IMPL(Animation)

void Animation::Serialise(Serialisation::Serialiser& serialiser)
{
    // Only the flag and the states are elements; the grid size and the playback fields (uvOffset,
    // elapsed, currentIndex) are not written.
    serialiser.Element("PlayOnAwake", playOnAwake);
    serialiser.Element("AnimationStatesList", states);
}

void Animation::InitReflection(Reflection::Type& type)
{
    type.AddMember<bool>("Play On Awake", LUMORA_OFFSET(Animation, playOnAwake));
    type.AddMember<std::vector<AnimationState>>("Animation States List", LUMORA_OFFSET(Animation, states));
}

namespace {
// A grid dimension of 0 (a hand-edited description) counts as one frame.
float Share(unsigned int parts) { return 1.0f / static_cast<float>(parts == 0 ? 1u : parts); }
} // namespace

Vector2 Animation::ConvertToFrame(unsigned int i) const
{
    // A zero column count is treated as one so that the modulo and division below cannot divide by
    // zero.
    const unsigned int perRow = columns == 0 ? 1u : columns;
    const Vector2 size(frameSize.x > 0.0f ? frameSize.x : Share(columns),
                       frameSize.y > 0.0f ? frameSize.y : Share(rows));
    // For example, with 4 columns, 2 rows and an unset frameSize, the size is (0.25, 0.5), so
    // frame 5 gives column 1 and row 1, which is (0.25, 0.5).
    return Vector2(static_cast<float>(i % perRow) * size.x, static_cast<float>(i / perRow) * size.y);
}

// Offsets are whole multiples of the frame size, up to the rounding of the float
// arithmetic that produced them: the quotients are rounded to the nearest frame, so
// that an offset a hair below a frame boundary still names that frame.
unsigned int Animation::FrameOf(const Vector2& offset) const
{
    const float width = frameSize.x > 0.0f ? frameSize.x : Share(columns);
    const float height = frameSize.y > 0.0f ? frameSize.y : Share(rows);
    const float column = std::nearbyint(offset.x / width);
    const float row = std::nearbyint(offset.y / height);
    // Reversing the example above, (0.25, 0.5) gives column 1 and row 1, so the frame is 4 * 1 + 1
    // = 5.
    const float frame = static_cast<float>(columns == 0 ? 1u : columns) * row + column;
    // The negated test also catches NaN, which compares false with everything.
    if (!(frame > 0.0f)) return 0; // negative or not a number
    if (frame >= 4294967295.0f) return 0xFFFFFFFFu;
    return static_cast<unsigned int>(frame);
}

void Animation::AnimationAwake()
{
    // The clock is taken here so that the first update measures only the time since awaking.
    lastTime = Time::GetTimeNow();
    // This overwrites any earlier frameSize, so the offsets below always follow the current grid.
    frameSize = Vector2(Share(columns), Share(rows));
    for (AnimationState& entry : states) {
        entry.startUV = ConvertToFrame(entry.startIndex);
        entry.endUV = ConvertToFrame(entry.endIndex);
    }
    // Without playOnAwake, currentIndex keeps its value, and at the default of -1 every update
    // skips playing.
    if (playOnAwake && !states.empty()) {
        state = Playing;
        currentIndex = 0;
        uvOffset = states[0].startUV;
    }
}

void Animation::AnimationUpdate(float timeScale)
{
    const Time::TimePoint now = Time::GetTimeNow();
    // lastTime is still advanced below, so time spent at scale 0 is never counted later.
    if (currentIndex >= 0 && timeScale != 0.0f) {
        const AnimationState& current = GetCurrentAnimationState();
        if (state.index != Stopped) {
            if (state.index == Playing) {
                // The step is tested before this update's time is added, so a frame
                // stays for at least secondsPerFrame and one more update.
                if (elapsed >= current.secondsPerFrame) {
                    // Next frame: the next column, or the first column of the next row.
                    uvOffset = ConvertToFrame(FrameOf(uvOffset) + 1);
                    // elapsed is reset rather than reduced, so any time left over is dropped and
                    // at most one frame is stepped per call.
                    elapsed = 0.0f;
                }
                const auto gap = std::chrono::duration_cast<std::chrono::nanoseconds>(now - lastTime).count();
                elapsed += static_cast<float>(gap) / 1000000000.0f * timeScale;
            }
            // This check also runs while Paused, so a frame set past the end is still wrapped or
            // clamped. For example, with a range of 2..5 and a step from 5 to 6, a looping state
            // goes back to frame 2, and any other state stays on 5 and pauses.
            if (FrameOf(uvOffset) > current.endIndex) {
                if (current.isLoop) {
                    uvOffset = current.startUV;
                } else {
                    uvOffset = current.endUV;
                    state = Paused;
                }
            }
        }
    }
    lastTime = now;
}

AnimationState& Animation::AddAnimationState(const std::string& stateName, unsigned int start, unsigned int end)
{
    for (const AnimationState& entry : states)
        if (entry.name == stateName) throw std::runtime_error("Duplicated animation state name!");
    AnimationState added(stateName, start, end);
    // Before awaking, frameSize is zero, so these offsets fall back to the grid shares; awaking
    // gives the same values.
    added.startUV = ConvertToFrame(start);
    added.endUV = ConvertToFrame(end);
    states.push_back(std::move(added));
    // The reference is valid only until states next grows or has an entry erased.
    return states.back();
}

AnimationState& Animation::GetAnimationState(const std::string& stateName)
{
    for (AnimationState& entry : states)
        if (entry.name == stateName) return entry;
    throw std::runtime_error("Animation State not found");
}

AnimationState& Animation::GetCurrentAnimationState()
{
    // The index can be -1, or it can point past the end after a state has been removed.
    if (currentIndex < 0 || static_cast<std::size_t>(currentIndex) >= states.size())
        throw std::runtime_error("Animation State no longer available");
    return states[static_cast<std::size_t>(currentIndex)];
}

void Animation::ChangeAnimationState(const std::string& stateName)
{
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name != stateName) continue;
        // Only the shown frame changes; elapsed and the play state carry over.
        uvOffset = states[i].startUV;
        currentIndex = static_cast<int>(i);
        return;
    }
}

void Animation::RemoveAnimationState(const std::string& stateName)
{
    for (auto it = states.begin(); it != states.end(); ++it) {
        if (it->name != stateName) continue;
        // Later entries shift down one place, so currentIndex may then name another state, or
        // point past the end.
        states.erase(it);
        return;
    }
}

void Animation::Stop()
{
    state = Stopped;
    // With no valid current state, Stop changes only the play state.
    if (currentIndex >= 0 && static_cast<std::size_t>(currentIndex) < states.size())
        uvOffset = states[static_cast<std::size_t>(currentIndex)].startUV;
}

unsigned int Animation::GetIndex() const { return FrameOf(uvOffset); }

void Animation::SetIndex(unsigned int i) { uvOffset = ConvertToFrame(i); }
