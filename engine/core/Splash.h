#pragma once

#include "scene/Behaviour.h"

#include <atomic>
#include <string>

class SpriteRenderer;
class Text;

// The behaviour of the splash level ("LumoraLib/Splash.lumora"): shows four full-screen
// images one after another, each fading out, while what the configuration's
// DefaultLevel needs (the assets its documents name) is prefetched by the engine's
// asset loader, decoded on its worker threads and moved into the caches a little each
// frame. When the images are over (or skipped: any key, mouse button or pad button
// pressed) the "Text" object shows a "Loading" caption with the share loaded so far
// until every file is in; then the DefaultLevel is loaded, at once when it is all in.
//
// The image sequence runs as the task "Splash::Background". It only decides what is
// shown (which image, its opacity, whether the caption shows); the behaviour's Update
// applies that to the sprite renderer and the text on the main thread, where they
// are drawn.
class LUMORA_API Splash : public Behaviour {
    LUMORA_OBJECT(Splash, "Splash")

public:
    Splash() = default;
    // A copy starts from the beginning: nothing shown, nothing queued.
    Splash(const Splash& other) : Behaviour(other) {}
    ~Splash() override = default;

    // The images, loaded in this order in Start; the last is shown first.
    static constexpr const char* GameLogoPath = "LumoraLib/GameLogo.png";
    static constexpr const char* DefaultLevelPath = "LumoraLib/DefaultLevel.png";
    static constexpr const char* TalvennePath = "LumoraLib/Talvenne.png";
    static constexpr const char* BrenmarkLogoPath = "LumoraLib/BrenmarkLogo.png";

    // Loads one file into the cache its extension (after the last ".", lower case)
    // names: "png", "jpg", "jpeg" images, "ttf" fonts, "ogg", "wav" sounds. False for
    // any other file, which is left alone.
    static bool PreloadAsset(const std::string& path);

    // A key, a mouse button or a pad button went down this frame.
    static bool AnyPressThisFrame();

    // The caption while the default level's assets load: "Loading " with one to three
    // dots, then the share loaded in percent.
    static std::string Caption(unsigned dots, float progress);
    bool IsDone() const { return done; }

protected:
    void Start() override;
    void Update() override;

private:
    void Background();
    // The task's waits and fades stop once the sequence is cut short (done) or the
    // level is being left.
    bool Interrupted() const;
    void Wait(float seconds) const;
    void Fade();
    void Show(int image);
    // What the task decided, applied on the main thread.
    void Apply();

    std::atomic<bool> done{false};
    SpriteRenderer* renderer = nullptr;
    Text* text = nullptr;

    // Set by the task, read by Update.
    std::atomic<int> image{3}; // index into the four images (Brenmark first)
    std::atomic<int> alpha{255};
    std::atomic<bool> captionShown{false};
    int shownImage = 3;
};
