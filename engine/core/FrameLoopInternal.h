#pragma once

// The pieces of a frame that the game's loop and the editor's loop share.

#include <chrono>

struct StartOptions;
class SystemEngine;

namespace FrameLoop {

// Reads the window's client size, the mouse position and the gamepad into the
// configuration and the input tables, after the frame's messages are pumped.
void ReadFrameInput(SystemEngine& system);

// The length of a frame in this run: a deterministic replay of an input script that
// names the frame time it was recorded at runs at that time, so that it replays as it
// was recorded whatever the configuration says; every other run takes `configured`
// (the configuration's FPS).
float FrameTime(const StartOptions& options, float configured);

// Saves the back buffer for every screenshot asked for at `frame`.
void TakeScreenshots(const StartOptions& options, unsigned frame);

// Ends the frame's time: with the virtual clock, the frame lasts exactly `frameTime`;
// otherwise a frame that ended early is padded to `frameTime` and a late one keeps
// its real length. Sets the next frame's delta time.
void PaceFrame(SystemEngine& system, std::chrono::steady_clock::time_point frameStart, float frameTime);

} // namespace FrameLoop
