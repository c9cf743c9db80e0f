// The editor's Game and Scene views: offscreen pictures drawn by the graphic engine,
// and the game frame run while playing.

#include "editor/Editor.h"

#include "core/SystemEngine.h"
#include "editor/EditorInternal.h"
#include "graphics/Camera.h"
#include "graphics/GraphicEngine.h"
#include "physics/Collider.h"
#include "platform/Platform.h"
#include "scene/GameObject.h"
#include "scene/Level.h"
#include "scene/Transform.h"

#include "GLInternal.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>
#include <list>

namespace EditorInternal {

bool View::Resize(int newWidth, int newHeight)
{
    // Sizes below 1 in either direction are refused before any GL object is made or touched, so a
    // hidden or collapsed panel (for example 0 x 300) yields false and leaves the view as it was.
    if (newWidth < 1 || newHeight < 1) return false;
    // The early exit needs an existing framebuffer, so a fresh view always allocates on its first
    // call even if width and height already match.
    if (framebuffer != 0 && newWidth == width && newHeight == height) return true;
    // The three names are made together and keyed on the framebuffer alone, so Release must zero
    // all three for the next Resize to regenerate them.
    if (framebuffer == 0) {
        glGenFramebuffers(1, &framebuffer);
        glGenTextures(1, &texture);
        glGenRenderbuffers(1, &depth);
    }
    // The texture keeps its name when it grows: the interface may already refer to it.
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, newWidth, newHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    // The depth-stencil storage is reallocated on every resize so it keeps the same size as the
    // colour texture it is attached beside.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, newWidth, newHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    // Completeness is read while the view's framebuffer is still bound; width and height are
    // recorded even when it is incomplete, so a repeat call at the same size returns true from the
    // early exit.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    width = newWidth;
    height = newHeight;
    return complete;
}

// Only non-zero names are deleted and all are zeroed afterwards, so a second Release does nothing
// and a later Resize starts from scratch.
void View::Release()
{
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (texture != 0) glDeleteTextures(1, &texture);
    if (depth != 0) glDeleteRenderbuffers(1, &depth);
    framebuffer = texture = depth = 0;
    width = height = 0;
}

// Writing the view's pixel size into the caller's client size makes the engine draw at the view's
// size; callers put the window size back through ClientSizeGuard.
void View::Bind(float& clientWidth, float& clientHeight)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    clientWidth = static_cast<float>(width);
    clientHeight = static_cast<float>(height);
}

void View::MakeOpaque()
{
    // What the game drew keeps its colours; where it drew nothing (no camera) is black.
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    // The current colour write mask is saved so it can be put back after the alpha-only clear
    // below.
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    // With only alpha writable, the clear sets every pixel's alpha to 1 and leaves the red, green
    // and blue the game drew untouched.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
}

} // namespace EditorInternal

namespace {

// The window's client size, given back to the engine after drawing into a view.
struct ClientSizeGuard {
    Vector2& client;
    Vector2 saved;
    bool drawing;
    // The window size is copied here, before Bind overwrites it, so the destructor can restore it
    // even when the frame throws.
    ClientSizeGuard(Vector2& value, bool draw) : client(value), saved(value), drawing(draw) {}
    ~ClientSizeGuard()
    {
        client = saved;
        // The default framebuffer is rebound only when drawing, the only case in which Bind
        // redirected drawing.
        if (drawing) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

} // namespace

void Editor::CreateViews()
{
    SystemEngine* engine = SystemEngine::system;
    // Without an engine no scene camera is made, and RenderViews then skips the Scene view.
    if (!engine) return;
    // The scene camera belongs to no level and is not registered with the engine: the
    // Scene view draws the levels through it alone.
    GameObject* holder = new GameObject();
    holder->name = "Scene Camera";
    // The transform and camera are wired by hand: each gets its owner set before it is added to
    // the holder's components.
    Transform* transform = static_cast<Transform*>(Reflection::Access::New<Transform>());
    static_cast<Component*>(transform)->gameObject = holder;
    holder->transform = transform;
    holder->components.push_back(transform);
    Camera* camera = static_cast<Camera*>(Reflection::Access::New<Camera>());
    static_cast<Component*>(camera)->gameObject = holder;
    holder->components.push_back(camera);
    camera->backgroundColor = Color(0x303438FFu);
    camera->viewSize = 5.0f;
    // The configured resolution is copied only when both sides are positive; otherwise the camera
    // keeps its own.
    if (engine->config.Resolution.x > 0.0f && engine->config.Resolution.y > 0.0f)
        camera->resolution = engine->config.Resolution;
    transform->SetWorldPosition(0.0f, 0.0f, -10.0f);
    ui->sceneHolder = holder;
    ui->sceneCamera = camera;
}

void Editor::DestroyViews()
{
    if (ui->sceneHolder) {
        delete ui->sceneHolder;
        ui->sceneHolder = nullptr;
        ui->sceneCamera = nullptr;
    }
    // GL names are released only with a live context and loaded GL functions; otherwise the views
    // are left untouched.
    if (Host::GetGLContext() != nullptr && glDeleteFramebuffers != nullptr) {
        ui->game.Release();
        ui->scene.Release();
    }
}

void Editor::RunGameFrame(bool draw)
{
    SystemEngine& engine = *SystemEngine::system;
    // The measured time covers the engine update and the opaque pass, and is stored in
    // milliseconds in gameTime.
    const auto start = std::chrono::steady_clock::now();
    std::string failure;
    {
        ClientSizeGuard guard(engine.config.ClientSize, draw);
        if (draw) {
            ui->game.Bind(engine.config.ClientSize.x, engine.config.ClientSize.y);
            // The game sees the mouse relative to its picture.
            if (ui->game.screenWidth > 0.0f && ui->game.screenHeight > 0.0f) {
                const Vector2 mouse = engine.input.mousePosition;
                engine.input.mousePosition =
                    Vector2((mouse.x - ui->game.screenX) * static_cast<float>(ui->game.width) / ui->game.screenWidth,
                            (mouse.y - ui->game.screenY) * static_cast<float>(ui->game.height) / ui->game.screenHeight);
            }
        }
        try {
            // A single step unpauses time for exactly one update, then pauses again and clears the
            // request.
            if (ui->stepFrame) {
                engine.time.paused = false;
                engine.Update();
                engine.time.paused = true;
                ui->stepFrame = false;
            } else {
                engine.Update();
            }
        } catch (const std::exception& error) {
            failure = error.what();
            // An empty message is replaced so the failure check below still sees that the frame
            // failed.
            if (failure.empty()) failure = "Unknown exception";
        }
        // The engine clears to transparent black; the panel must not show through.
        if (draw) ui->game.MakeOpaque();
    }
    ui->gameTime = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!failure.empty()) {
        // A failing game stops; the level being edited is not lost with it.
        Debug::LogError(failure);
        ShowWarning("The game stopped: " + failure);
        // Stop runs only after the guard's scope has ended, with the window's client size and
        // default framebuffer back in place.
        Stop();
    }
}

void Editor::DrawColliders()
{
    SystemEngine& engine = *SystemEngine::system;
    std::vector<Level*> levels;
    {
        // The level list is copied under the engine's mutex and walked after the lock is released.
        std::lock_guard<std::mutex> lock(SystemEngine::mutex);
        levels.assign(engine.loadedLevels.begin(), engine.loadedLevels.end());
    }
    std::vector<GameObject*> objects;
    // Depth-first walk of descendants: an object listed as its own child is skipped, and an
    // inactive object hides its whole subtree.
    std::function<void(GameObject*)> collect = [&](GameObject* parent) {
        for (GameObject* child : parent->GetChildrens()) {
            if (child == parent || !child->GetIsActive()) continue;
            objects.push_back(child);
            collect(child);
        }
    };
    // Only the roots' descendants are collected; the roots themselves are never drawn.
    for (Level* level : levels) collect(level->GetRoot());
    for (GameObject* object : objects)
        for (Collider* collider : object->colliders)
            if (collider && collider->GetIsEnabled()) {
                // A plain Collider has no shape to draw (it throws); the others are drawn.
                try {
                    // An exception from one collider is dropped so the remaining outlines are
                    // still drawn.
                    collider->DebugDraw(ui->sceneCamera);
                } catch (const std::exception&) {
                }
            }
}

void Editor::RenderViews()
{
    SystemEngine& engine = *SystemEngine::system;
    const bool gl = ui->imgui && engine.graphics.HasContext();
    // A hidden view is never resized; the on-screen size is truncated, so 640.7 becomes 640, and
    // anything under 1 makes the view unusable this frame.
    auto fit = [](EditorInternal::View& view) {
        if (!view.shown) return false;
        return view.Resize(static_cast<int>(view.screenWidth), static_cast<int>(view.screenHeight));
    };
    // Without GL the game still runs while playing, just without drawing.
    const bool gameView = gl && fit(ui->game);
    if (playing) RunGameFrame(gameView);
    if (!gl) return;

    const auto start = std::chrono::steady_clock::now();
    if (!playing && gameView) {
        // The level as the game's cameras see it.
        ClientSizeGuard guard(engine.config.ClientSize, true);
        ui->game.Bind(engine.config.ClientSize.x, engine.config.ClientSize.y);
        engine.graphics.Render();
        ui->game.MakeOpaque();
    }
    if (ui->sceneCamera && fit(ui->scene)) {
        ClientSizeGuard guard(engine.config.ClientSize, true);
        ui->scene.Bind(engine.config.ClientSize.x, engine.config.ClientSize.y);
        std::list<Camera*> gameCameras;
        // The game's camera list is swapped out so Render draws through the scene camera alone; it
        // is swapped back on both the normal and the exception path.
        gameCameras.swap(engine.graphics.cameras);
        engine.graphics.cameras.push_back(ui->sceneCamera);
        try {
            engine.graphics.Render();
            // The colliders' outlines over the picture, through the scene camera.
            DrawColliders();
        } catch (...) {
            engine.graphics.cameras.swap(gameCameras);
            throw;
        }
        engine.graphics.cameras.swap(gameCameras);
    }
    // graphicTime covers the idle Game view and the Scene view, not the game frame timed in
    // gameTime.
    ui->graphicTime = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
}
