// Platform (platform/Platform.h), window: SDL start-up and shutdown, the game window,
// its OpenGL context, full screen, buffer swaps and screenshots.

#include "platform/PlatformInternal.h"
#include "platform/SystemInternal.h"

#include "GLInternal.h"
#include <stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace Host {

namespace Internal {

// Starts SDL, owns the one State the platform sources share through GetState, and manages the game
// window, its OpenGL context, full screen, buffer swaps and screenshots. Initialise must run
// before CreateGameWindow, which fails without a video driver. CreateGameWindow sets the GL
// attributes, then makes the window and context, makes it current, loads the entry points and
// checks the context, and on any failure destroys whatever it had made. Shutdown closes the
// gamepad, destroys window and context, quits SDL and resets State to its defaults.
// SaveBackBufferPNG reads the frame before SwapBuffers presents it.
State& GetState()
{
    static State state;
    return state;
}

} // namespace Internal

using Internal::GetState;
using Internal::State;

namespace {

// Gives "what: reason" with SDL's last error text, or `what` alone when SDL has none.
std::string SDLError(const char* what)
{
    std::string text = what;
    const char* reason = SDL_GetError();
    if (reason != nullptr && *reason != '\0') text += std::string(": ") + reason;
    return text;
}

// The context is released from the thread and deleted before its window goes. The fields are
// nulled, so a second call does nothing; CreateGameWindow's failure paths rely on this to undo a
// window that was only partly set up.
void DestroyWindowAndContext(State& state)
{
    if (state.context != nullptr) {
        SDL_GL_MakeCurrent(state.window, nullptr);
        SDL_GL_DeleteContext(state.context);
        state.context = nullptr;
    }
    if (state.window != nullptr) {
        SDL_DestroyWindow(state.window);
        state.window = nullptr;
    }
}

} // namespace

// ----------------------------------------------------------------------------- set-up

bool Initialise(bool automated, std::string& error)
{
    State& state = GetState();
    // The flag is stored before the initialised check, so a repeated call still updates it.
    state.automated = automated;
    if (state.initialised) return true;

    // The program's own main runs (SDL's replacement main is not used).
    SDL_SetMainReady();
    // Only the event subsystem is required; video and controllers may fail without failing
    // start-up.
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        error = SDLError("SDL could not start");
        return false;
    }
    state.initialised = true;

    // No video device is not fatal: scripted runs and tools still pump events.
    state.video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!state.video) state.videoError = SDLError("No video device is available");
    // Offscreen and dummy drivers still create windows, but nobody sees them, so they count as
    // video without a display.
    state.display = false;
    if (state.video) {
        const char* driver = SDL_GetCurrentVideoDriver();
        state.display = driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    }
    state.controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // A fresh start begins with the cursor counter at 0 and the mouse at the origin.
    state.cursorCounter = 0;
    state.mouseX = state.mouseY = 0.0f;
    return true;
}

void Shutdown()
{
    State& state = GetState();
    if (!state.initialised) return;
    Internal::CloseGamepad();
    DestroyWindowAndContext(state);
    SDL_Quit();
    // State is reset to its defaults, so Initialise can start SDL again. The automated flag is
    // kept, so message boxes shown after shutdown still go to stderr in a scripted run.
    bool automated = state.automated;
    state = State();
    state.automated = automated;
}

bool IsAutomated() { return GetState().automated; }
bool HasDisplay() { return GetState().display; }

// ----------------------------------------------------------------------------- window

bool CreateGameWindow(const WindowConfig& config, std::string& error)
{
    State& state = GetState();
    if (!state.initialised || !state.video) {
        // When Initialise never ran, videoError is empty and the generic reason is used.
        error = state.videoError.empty() ? "No video device is available" : state.videoError;
        return false;
    }
    if (state.window != nullptr) {
        error = "The game window already exists";
        return false;
    }
    if (config.width <= 0 || config.height <= 0) {
        error = "Invalid window size " + std::to_string(config.width) + "x" + std::to_string(config.height);
        return false;
    }

    // SDL reads these attributes when the window and context are made, so they are reset and set
    // first. Values from an earlier window do not carry over.
    SDL_GL_ResetAttributes();
    System::SetContextAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    // Hidden until ShowWindow.
    state.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                    config.width, config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (state.window == nullptr) {
        error = SDLError("Create Window Fail");
        return false;
    }

    // A missing or unreadable icon leaves the window without one. The surface is freed at once
    // because LoadIconSurface leaves that to the caller.
    if (!config.icon.empty()) {
        if (SDL_Surface* icon = Internal::LoadIconSurface(config.icon)) {
            SDL_SetWindowIcon(state.window, icon);
            SDL_FreeSurface(icon);
        }
    }

    // From here on every failure also destroys the window, so a failed call leaves no window
    // behind.
    state.context = SDL_GL_CreateContext(state.window);
    if (state.context == nullptr) {
        error = SDLError((std::string(System::ContextName()) + " context could not be created").c_str());
        DestroyWindowAndContext(state);
        return false;
    }
    if (SDL_GL_MakeCurrent(state.window, state.context) != 0) {
        error = SDLError("OpenGL context could not be made current");
        DestroyWindowAndContext(state);
        return false;
    }
    if (!System::LoadEntryPoints(error)) {
        DestroyWindowAndContext(state);
        return false;
    }
    // On success this assigns an empty string, so `error` is cleared.
    error = System::CheckContext();
    if (!error.empty()) {
        DestroyWindowAndContext(state);
        return false;
    }
    System::ContextCreated();
    // The frame loop paces itself; waiting for the vertical blank as well would
    // stretch every frame beyond the configured frame time.
    SDL_GL_SetSwapInterval(0);
    return true;
}

void ShowWindow()
{
    State& state = GetState();
    if (state.window != nullptr) SDL_ShowWindow(state.window);
}

void DestroyGameWindow() { DestroyWindowAndContext(GetState()); }

bool HasWindow() { return GetState().window != nullptr; }
void* GetNativeWindow() { return GetState().window; }
void* GetGLContext() { return GetState().context; }

void SetFullScreen(bool fullScreen, int windowWidth, int windowHeight)
{
    SDL_Window* window = GetState().window;
    if (window == nullptr) return;
    // For a display at (1920, 0) sized 1920x1080, the window becomes borderless, 1920x1080, at
    // (1920, 0).
    if (fullScreen) {
        int display = SDL_GetWindowDisplayIndex(window);
        SDL_Rect bounds;
        if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0)
            throw std::runtime_error(SDLError("The window's display could not be queried"));
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowResizable(window, SDL_FALSE);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
    } else {
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowResizable(window, SDL_TRUE);
        // A size of 0 or less in either dimension keeps the current size; the window moves to (0,
        // 0) in either case.
        if (windowWidth > 0 && windowHeight > 0) SDL_SetWindowSize(window, windowWidth, windowHeight);
        SDL_SetWindowPosition(window, 0, 0);
    }
}

void GetClientSize(int& width, int& height)
{
    // Zeroed first, so without a window the size is 0x0. The drawable size is in pixels, which can
    // differ from the window's size in screen coordinates.
    width = height = 0;
    SDL_Window* window = GetState().window;
    if (window != nullptr) SDL_GL_GetDrawableSize(window, &width, &height);
}

void SwapBuffers()
{
    SDL_Window* window = GetState().window;
    if (window != nullptr) SDL_GL_SwapWindow(window);
}

bool SaveBackBufferPNG(const std::string& path, std::string& error)
{
    State& state = GetState();
    if (state.window == nullptr || state.context == nullptr) {
        error = "No game window to read from";
        return false;
    }
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(state.window, &width, &height);
    if (width <= 0 || height <= 0) {
        error = "The game window has no drawable area";
        return false;
    }

    // Read the default framebuffer's back buffer tightly packed, leaving the caller's
    // read state as it was.
    GLint readFramebuffer = 0, packBuffer = 0, packAlignment = 4, readBuffer = GL_BACK;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL_READ_BUFFER belongs to the bound framebuffer, so it is queried after binding framebuffer
    // 0. The saved value is the default framebuffer's own.
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    // With no pack buffer bound, glReadPixels writes into `rgba` rather than into a buffer object.
    // An alignment of 1 leaves no padding between rows.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);

    // Read as RGBA (the one format every GL, WebGL included, reads from the window),
    // written as RGB.
    while (glGetError() != GL_NO_ERROR) {}
    // At 1280x720 this is 3,686,400 bytes of RGBA, and 2,764,800 bytes of RGB below.
    const std::size_t rgbaRowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> rgba(rgbaRowBytes * static_cast<std::size_t>(height));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Errors left by earlier calls were drained just before, so this one belongs to the read
    // alone.
    GLenum readError = glGetError();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<unsigned char> pixels(rowBytes * static_cast<std::size_t>(height));
    // Each pixel's fourth (alpha) byte is dropped.
    for (std::size_t i = 0, count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height); i < count; ++i) {
        pixels[3 * i] = rgba[4 * i];
        pixels[3 * i + 1] = rgba[4 * i + 1];
        pixels[3 * i + 2] = rgba[4 * i + 2];
    }

    // Restored in reverse order: the read buffer goes back while the default framebuffer is still
    // bound, where it was queried.
    glReadBuffer(static_cast<GLenum>(readBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    // Drained so that the caller's next glGetError does not see errors from this function.
    while (glGetError() != GL_NO_ERROR) {}
    if (readError != GL_NO_ERROR) {
        error = "The back buffer could not be read (GL error " + std::to_string(readError) + ")";
        return false;
    }

    // OpenGL rows run bottom-up; the file starts with the top row.
    std::vector<unsigned char> row(rowBytes);
    // Rows are swapped in pairs from both ends. With a height of 5, rows (0,4) and (1,3) swap and
    // row 2 stays; a height of 1 swaps nothing.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = pixels.data() + rowBytes * static_cast<std::size_t>(top);
        unsigned char* b = pixels.data() + rowBytes * static_cast<std::size_t>(bottom);
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
    // Written through the file the UTF-8 path names (stb would take the name in the
    // code page on Windows).
    struct Output {
        // The stb callback returns nothing, so write failures are recorded here through its
        // context pointer.
        std::FILE* file;
        bool ok;
    } output{OpenFile(path, "wb"), true};
    bool written = output.file != nullptr;
    if (output.file) {
        auto write = [](void* context, void* data, int size) {
            Output& out = *static_cast<Output*>(context);
            // Once a write fails, `ok` stays false and later chunks are not written.
            out.ok = out.ok &&
                     std::fwrite(data, 1, static_cast<std::size_t>(size), out.file) == static_cast<std::size_t>(size);
        };
        written =
            stbi_write_png_to_func(write, &output, width, height, 3, pixels.data(), static_cast<int>(rowBytes)) != 0;
        // The file is always closed once opened. The result needs stb's success, every fwrite
        // complete, and fclose returning 0, which also reports a failed final flush.
        written = std::fclose(output.file) == 0 && written && output.ok;
    }
    // A file that cannot be opened and a failed write give the same reason.
    if (!written) {
        error = "Cannot write " + path;
        return false;
    }
    return true;
}

} // namespace Host
