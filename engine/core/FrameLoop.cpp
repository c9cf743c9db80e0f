// The frame steps shared by the game's loop (core/LumoraEngine.cpp) and the editor's
// (editor/EditorWindow.cpp): frame input, screenshots and pacing (FrameLoopInternal.h).

#include "core/FrameLoopInternal.h"

#include "core/Clock.h"
#include "core/Debug.h"
#include "core/LumoraEngine.h"
#include "core/StartOptions.h"
#include "core/SystemEngine.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdio>

namespace FrameLoop {

void ReadFrameInput(SystemEngine& system)
{
    int width = 0, height = 0;
    Host::GetClientSize(width, height);
    system.config.ClientSize = Vector2(static_cast<float>(width), static_cast<float>(height));
    float mouseX = 0.0f, mouseY = 0.0f;
    Host::GetMousePosition(mouseX, mouseY);
    system.input.mousePosition = Vector2(mouseX, mouseY);
    Host::GamepadState pad;
    Host::PollGamepad(pad);
    system.input.UpdateGamepad(pad);
}

float FrameTime(const StartOptions& options, float configured)
{
    return options.deterministic && options.recordedFrameTime > 0.0f ? options.recordedFrameTime : configured;
}

void TakeScreenshots(const StartOptions& options, unsigned frame)
{
    for (const auto& shot : options.screenshots) {
        if (shot.first != frame) continue;
        std::string error;
        if (!Host::SaveBackBufferPNG(shot.second, error)) {
            std::fprintf(stderr, "Screenshot %s failed: %s\n", shot.second.c_str(), error.c_str());
            Debug::LogError("Screenshot failed: " + error);
        }
    }
}

void PaceFrame(SystemEngine& system, std::chrono::steady_clock::time_point frameStart, float frameTime)
{
    if (EngineClock::IsDeterministic()) {
        system.time.deltaTime = frameTime;
        EngineClock::Advance(frameTime);
        return;
    }
    if (Host::SystemPacesFrames()) {
        // The next frame starts when the system calls for it: this frame lasts from
        // its start to the next one's, about what the last one lasted (a long pause,
        // a hidden tab, counts as one frame of at most a tenth of a second).
        static std::chrono::steady_clock::time_point previousStart;
        const float since =
            previousStart.time_since_epoch().count() == 0
                ? frameTime
                : std::chrono::duration<float>(frameStart - previousStart).count();
        previousStart = frameStart;
        system.time.deltaTime = since > 0.0f ? std::min(since, 0.1f) : frameTime;
        return;
    }
    const auto elapsedNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - frameStart).count();
    const float elapsed = static_cast<float>(elapsedNs) / 1000000000.0f;
    const float remaining = frameTime - elapsed;
    if (remaining > 0.0f) {
        WaitForSeconds(remaining);
        system.time.deltaTime = frameTime;
    } else {
        system.time.deltaTime = elapsed;
    }
}

} // namespace FrameLoop
