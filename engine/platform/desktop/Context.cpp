// Platform, desktop systems: an OpenGL 3.3 core context and GLEW's entry points.

#include "platform/PlatformInternal.h"
#include "platform/SystemInternal.h"

#include "GLInternal.h"

#include <cstdio>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LUMORA_LEAK_CHECKED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORA_LEAK_CHECKED_BUILD 1
#endif
#endif
#if defined(LUMORA_LEAK_CHECKED_BUILD) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace Host::System {

namespace {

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

} // namespace

void SetContextAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

const char* ImGuiShaderVersion() { return "#version 330 core"; }

const char* ContextName() { return "OpenGL 3.3 core"; }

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

std::string CheckContext()
{
    Internal::ContextInfo info = Internal::GetContextInfo();
    if (info.major < 3 || (info.major == 3 && info.minor < 3))
        return "OpenGL 3.3 is required, the driver gives " + std::to_string(info.major) + "." +
               std::to_string(info.minor);
    return {};
}

void ContextCreated()
{
#if defined(LUMORA_LEAK_CHECKED_BUILD) && defined(__linux__)
    // Mesa unloads its driver when SDL closes the display; the driver's static data then
    // disappears before the leak check runs, and the blocks it still references look
    // leaked. In sanitizer builds the driver stays loaded until the process ends.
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
#endif
}

} // namespace Host::System

namespace Host {

std::string AdaptShaderSource(const std::string& source, bool) { return source; }

} // namespace Host

namespace Host::Internal {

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

} // namespace Host::Internal
