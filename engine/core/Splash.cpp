/*
 * Drives the splash level. Start caches the four images, hides the caption, starts prefetching the
 * default level and launches Background as a task. The task only writes the atomics image, alpha,
 * captionShown and done, and paces itself with WaitForSeconds. Update, on the main thread, turns
 * any press into done and copies those values onto the sprite renderer and the text through Apply.
 * Once done is set it shows the loading caption until the prefetch completes, then loads the
 * default level.
 */
#include "core/Splash.h"

#include "audio/AudioEngine.h"
#include "core/Debug.h"
#include "core/Input.h"
#include "core/LumoraEngine.h"
#include "core/SystemEngine.h"
#include "core/Time.h"
#include "graphics/GraphicEngine.h"
#include "graphics/SpriteRenderer.h"
#include "graphics/Text.h"
#include "reflection/Serialiser.h"
#include "scene/GameObject.h"
#include "scene/LevelManager.h"
#include "platform/Platform.h"

#include <algorithm>
#include <stdexcept>

LUMORA_OBJECT_IMPL(Splash)

namespace {

// The caption's dot timer, shared by every splash.
float dotTimer = 0.0f;

// Indexed by image and shownImage. Index 3 (Brenmark) is cached last in Start, so it is what the
// renderer holds first, and Background then steps down through 2, 1 and 0.
const char* const images[4] = {Splash::GameLogoPath, Splash::DefaultLevelPath, Splash::TalvennePath,
                               Splash::BrenmarkLogoPath};

} // namespace

void Splash::Serialise(Serialisation::Serialiser& serialiser) { Behaviour::Serialise(serialiser); }

void Splash::InitReflection(Reflection::Type&) {}

bool Splash::PreloadAsset(const std::string& path)
{
    SystemEngine* engine = SystemEngine::system;
    if (!engine) return false;
    // The extension is compared as written, so "PNG", or a path with no dot (an empty extension),
    // returns false.
    const std::size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    if (extension == "jpeg" || extension == "jpg" || extension == "png") {
        engine->graphics.LoadSprite(path);
        return true;
    }
    if (extension == "ttf") {
        engine->graphics.LoadFont(path);
        return true;
    }
    if (extension == "ogg" || extension == "wav") {
        engine->audio.LoadAudio(path);
        return true;
    }
    return false;
}

void Splash::Start()
{
    renderer = GetGameObject()->GetComponent<SpriteRenderer>();
    // Both lookups throw rather than leave a null pointer that Apply and Update would use on every
    // frame.
    if (!renderer) throw std::runtime_error("Splash: the splash object has no sprite renderer");
    // All four images go into the cache now; the last one is shown first.
    for (const char* path : images) renderer->SetSprite(path);
    // This matches the last SetSprite above and the initial 3 of image, so the first Apply sets no
    // sprite.
    shownImage = 3;
    GameObject* caption = GameObject::Find("Text");
    text = caption ? caption->GetComponent<Text>() : nullptr;
    if (!text) throw std::runtime_error("Splash: the splash level has no \"Text\" object with a text renderer");
    text->visibility = false;
    // What the first level needs loads while the images show.
    SystemEngine::system->assets.PrefetchLevel(SystemEngine::system->config.DefaultLevel);
    // The task runs against this behaviour and writes only its atomics.
    SystemEngine::system->StartTask("Splash::Background", &Splash::Background, this);
}

bool Splash::Interrupted() const
{
    const GameState state = SystemEngine::gameState;
    // Any state other than Running or Loading ends the task's waits and fades, so the task can
    // finish while the level is being left.
    return done || (state != Running && state != Loading);
}

void Splash::Wait(float seconds) const
{
    if (!Interrupted()) WaitForSeconds(seconds);
}

void Splash::Fade()
{
    // The values go 255, 253, … 1, which is 128 steps of 0.01 s each, or about 1.3 s. An
    // interruption leaves alpha at the value it had reached.
    for (int value = 255; value > 0 && !Interrupted(); value -= 2) {
        alpha = value;
        WaitForSeconds(0.01f);
    }
}

void Splash::Show(int index)
{
    alpha = 255;
    image = index;
}

void Splash::Background()
{
    Wait(1.0f);
    Fade();
    // The caption becomes visible once the first image has faded.
    captionShown = true;
    Show(2); // Talvenne
    Wait(1.0f);
    Fade();
    Show(1); // DefaultLevel
    Wait(1.0f);
    Fade();
    Show(0); // GameLogo
    Wait(1.0f);
    Fade();
    done = true;
}

void Splash::Apply()
{
    const int index = image;
    // The bounds check keeps a stray value from indexing past images. The sprite is set only when
    // the index changes, not on every frame.
    if (index != shownImage && index >= 0 && index < 4) {
        renderer->SetSprite(images[index]);
        shownImage = index;
    }
    renderer->color.a = static_cast<unsigned char>(alpha.load());
    // Once skipped, the caption shows at once (the task notices the skip only after the
    // wait it is in).
    text->visibility = captionShown || done;
}

bool Splash::AnyPressThisFrame()
{
    // Keys and mouse buttons share the key tables (the mouse buttons are codes 1, 2
    // and 4); the pad's buttons have tables of their own.
    for (int code = 1; code < 256; ++code)
        if (Input::IsKeyDown(static_cast<Input::Key>(code))) return true;
    for (std::uint32_t id = 0; id < InputEngine::ButtonCount; ++id)
        if (Input::IsButtonDown(static_cast<XINPUT_BUTTONID>(id))) return true;
    return false;
}

std::string Splash::Caption(unsigned dots, float progress)
{
    // The value is clamped, then truncated: 0.456 gives "45%" and 1.7 gives "100%".
    const int percent = static_cast<int>(std::clamp(progress, 0.0f, 1.0f) * 100.0f);
    return "Loading " + std::string(dots, '.') + " " + std::to_string(percent) + "%";
}

void Splash::Update()
{
    if (AnyPressThisFrame()) done = true;
    Apply();
    AssetLoader& assets = SystemEngine::system->assets;
    if (done) {
        // dotTimer grows by 2 per second, so the dots cycle 1, 2, 3 every half second. For
        // example, a timer of 4.3 gives 4 % 3 = 1 and so two dots.
        const unsigned dots = 1u + static_cast<unsigned>(dotTimer) % 3u;
        text->text = Caption(dots, assets.GetPrefetchProgress());
        dotTimer += 2.0f * Time::GetTime().GetDeltaTime();
        // This is checked on every frame once done is set. If nothing is left to fetch, the level
        // loads on the same frame that done is first seen.
        if (assets.IsPrefetchComplete()) LevelManager::LoadLevel(SystemEngine::system->config.DefaultLevel);
    }
}
