#pragma once

// Fixture of the game's in-process tests: the engine on its virtual clock, the game's
// classes registered, scenes made with the content toolkit and loaded as the running
// level, frames of 1/60 s with keys held or pressed.

#include "Builder.h"
#include "support/SceneFixture.h"

#include "core/Input.h"

#include <functional>
#include <string>

namespace GameTesting {

class GameTest : public SceneTesting::SceneTest {
protected:
    void SetUp() override;

    // Builds a level with `build` and writes it to `path` (not loaded).
    void Write(const std::string& path, const std::function<void(Content::LevelBuilder&)>& build);
    // Writes a prefab of the object `build` makes (in a scratch level of its own).
    void WritePrefab(const std::string& path, const std::function<GameObject*(Content::LevelBuilder&)>& build);
    // Builds a level with `build` and runs the frame that loads it.
    void Load(const std::function<void(Content::LevelBuilder&)>& build);
    // Runs frames of 1/60 s; keys pressed since the last frame count as going down in
    // the first of them.
    void Step(int frames = 1);
    void Press(Input::Key key) { Input().currentKeys[key] = true; }
    void Release(Input::Key key) { Input().currentKeys[key] = false; }
    // Presses a key for one frame, then runs one frame with it released.
    void Tap(Input::Key key);
    // Frames until `done` holds (false when `limit` frames pass first).
    bool StepUntil(const std::function<bool()>& done, int limit);

    Content::Art art;

public:
    // A small sprite sheet written into the test folder: 8 columns x 6 rows of 8-pixel
    // frames at 8 pixels per unit (1 x 1 unit each).
    static constexpr const char* Sheet = "Assets/Test/Sheet.png";
};

// The pieces of the game's scenes, shared by the tests.
// Adds an animation state of 0.05 s frames to `sprite`.
void AddState(SpriteRenderer* sprite, const char* name, unsigned first, unsigned last, bool loop = false);
// Writes a short silent wave file (a sound or music the audio system can load) at `path`.
void WriteSilence(const std::string& path);

namespace Scenes {

// "Main Camera" (orthographic, CameraController) at (0, 0, -10).
GameObject* Camera(Content::LevelBuilder& b, bool perspective = false);
// "Canvas" with the HUD (bars, hint panel, cinematic bars, "GodMode") and the three
// in-game menus with their buttons, all inactive.
GameObject* Hud(Content::LevelBuilder& b);
// "Player" on the test sheet with the player's states, its body, collider, two sound
// sources, "HitEffect", "Panel"/"Image" and "Direction Guide".
GameObject* Player(Content::LevelBuilder& b, Vector3 at);
// A solid "Platform" (one collider, top at `top`) from `left` to `right`.
GameObject* Ground(Content::LevelBuilder& b, float left, float right, float top, GameObject* parent = nullptr,
                   const std::string& name = "Platform");

} // namespace Scenes

} // namespace GameTesting
