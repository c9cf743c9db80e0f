// Platform (platform/Platform.h), window: SDL start-up and shutdown, the game window,
// its OpenGL context, full screen, buffer swaps and screenshots.

#include "platform/PlatformInternal.h"

#include <GL/glew.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LUMORA_LEAK_CHECKED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORA_LEAK_CHECKED_BUILD 1
#endif
#endif
#ifdef LUMORA_LEAK_CHECKED_BUILD
#include <dlfcn.h>
#include <link.h>
#endif

namespace Host {

namespace Internal {

State& GetState()
{
    static State state;
    return state;
}

ContextInfo GetContextInfo()
{
    ContextInfo info;
    if (SDL_GL_GetCurrentContext() == nullptr) return info;
    glGetIntegerv(GL_MAJOR_VERSION, &info.major);
    glGetIntegerv(GL_MINOR_VERSION, &info.minor);
    if (info.major == 0) {
        // Contexts older than 3.0 only answer with the version string ("2.1 Mesa ...").
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (version != nullptr) std::sscanf(version, "%d.%d", &info.major, &info.minor);
    }
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    info.core = (profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    while (glGetError() != GL_NO_ERROR) {}
    return info;
}

} // namespace Internal

using Internal::GetState;
using Internal::State;

namespace {

std::string SDLError(const char* what)
{
    std::string text = what;
    const char* reason = SDL_GetError();
    if (reason != nullptr && *reason != '\0') text += std::string(": ") + reason;
    return text;
}

// The entry points the renderer needs; when GLEW complains that it found no GLX
// display (an EGL context) these still decide whether the context is usable.
bool EntryPointsLoaded()
{
    return glGenVertexArrays != nullptr && glBindVertexArray != nullptr && glGenBuffers != nullptr &&
           glBufferData != nullptr && glCreateShader != nullptr && glCreateProgram != nullptr &&
           glUniformMatrix4fv != nullptr && glVertexAttribPointer != nullptr && glVertexAttribDivisor != nullptr &&
           glDrawArraysInstanced != nullptr && glDrawElementsInstanced != nullptr && glGenerateMipmap != nullptr &&
           glBindFramebuffer != nullptr;
}

// GLEW is initialised once per process, with the first context.
bool LoadEntryPoints(std::string& error)
{
    static bool loaded = false;
    if (loaded) return true;
    glewExperimental = GL_TRUE;
    GLenum result = glewInit();
    // glewInit asks for the core-profile-less extension string and leaves an error.
    while (glGetError() != GL_NO_ERROR) {}
    bool usable = result == GLEW_OK;
#ifdef GLEW_ERROR_NO_GLX_DISPLAY
    if (result == GLEW_ERROR_NO_GLX_DISPLAY) usable = EntryPointsLoaded();
#endif
    if (!usable) {
        error = "OpenGL entry points could not be loaded: ";
        error += reinterpret_cast<const char*>(glewGetErrorString(result));
        return false;
    }
    if (!EntryPointsLoaded()) {
        error = "OpenGL entry points could not be loaded";
        return false;
    }
    loaded = true;
    return true;
}

#ifdef LUMORA_LEAK_CHECKED_BUILD
// Mesa unloads its driver when SDL closes the display; the driver's static data then
// disappears before the leak check runs, and the blocks it still references look
// leaked. In sanitizer builds the driver stays loaded until the process ends.
void KeepGLDriverLoaded()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos)
                static_cast<std::vector<std::string>*>(data)->push_back(name);
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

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
    state.automated = automated;
    if (state.initialised) return true;

    // The program's own main runs (SDL's replacement main is not used).
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        error = SDLError("SDL could not start");
        return false;
    }
    state.initialised = true;

    // No video device is not fatal: scripted runs and tools still pump events.
    state.video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    state.display = false;
    if (state.video) {
        const char* driver = SDL_GetCurrentVideoDriver();
        state.display = driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    }
    state.controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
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
        error = "No video device is available";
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

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    state.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                    config.width, config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (state.window == nullptr) {
        error = SDLError("Create Window Fail");
        return false;
    }

    if (!config.icon.empty()) {
        if (SDL_Surface* icon = Internal::LoadIconSurface(config.icon)) {
            SDL_SetWindowIcon(state.window, icon);
            SDL_FreeSurface(icon);
        }
    }

    state.context = SDL_GL_CreateContext(state.window);
    if (state.context == nullptr) {
        error = SDLError("OpenGL 3.3 core context could not be created");
        DestroyWindowAndContext(state);
        return false;
    }
    if (SDL_GL_MakeCurrent(state.window, state.context) != 0) {
        error = SDLError("OpenGL context could not be made current");
        DestroyWindowAndContext(state);
        return false;
    }
    if (!LoadEntryPoints(error)) {
        DestroyWindowAndContext(state);
        return false;
    }
    Internal::ContextInfo info = Internal::GetContextInfo();
    if (info.major < 3 || (info.major == 3 && info.minor < 3)) {
        error =
            "OpenGL 3.3 is required, the driver gives " + std::to_string(info.major) + "." + std::to_string(info.minor);
        DestroyWindowAndContext(state);
        return false;
    }
#ifdef LUMORA_LEAK_CHECKED_BUILD
    KeepGLDriverLoaded();
#endif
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
        if (windowWidth > 0 && windowHeight > 0) SDL_SetWindowSize(window, windowWidth, windowHeight);
        SDL_SetWindowPosition(window, 0, 0);
    }
}

void GetClientSize(int& width, int& height)
{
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
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);

    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<unsigned char> pixels(rowBytes * static_cast<std::size_t>(height));
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    GLenum readError = glGetError();

    glReadBuffer(static_cast<GLenum>(readBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    while (glGetError() != GL_NO_ERROR) {}
    if (readError != GL_NO_ERROR) {
        error = "The back buffer could not be read (GL error " + std::to_string(readError) + ")";
        return false;
    }

    // OpenGL rows run bottom-up; the file starts with the top row.
    std::vector<unsigned char> row(rowBytes);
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
        std::FILE* file;
        bool ok;
    } output{OpenFile(path, "wb"), true};
    bool written = output.file != nullptr;
    if (output.file) {
        auto write = [](void* context, void* data, int size) {
            Output& out = *static_cast<Output*>(context);
            out.ok = out.ok &&
                     std::fwrite(data, 1, static_cast<std::size_t>(size), out.file) == static_cast<std::size_t>(size);
        };
        written =
            stbi_write_png_to_func(write, &output, width, height, 3, pixels.data(), static_cast<int>(rowBytes)) != 0;
        written = std::fclose(output.file) == 0 && written && output.ok;
    }
    if (!written) {
        error = "Cannot write " + path;
        return false;
    }
    return true;
}

} // namespace Host
