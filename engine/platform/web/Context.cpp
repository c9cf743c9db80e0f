// Platform, the browser: a WebGL 2 context (OpenGL ES 3.0) and the shaders' dialect.

#include "platform/PlatformInternal.h"
#include "platform/SystemInternal.h"

#include "GLInternal.h"

#include <string>

namespace Host::System {

void SetContextAttributes()
{
    // The ES profile with version 3.0 is the request that stands for a WebGL 2 context here.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
}

const char* ImGuiShaderVersion() { return "#version 300 es"; }

const char* ContextName() { return "WebGL 2"; }

// emscripten's GL functions are linked in: nothing to load.
bool LoadEntryPoints(std::string&) { return true; }

std::string CheckContext()
{
    Internal::ContextInfo info = Internal::GetContextInfo();
    // WebGL numbers run one below the ES major version, so an ES 2 context is reported as WebGL 1;
    // a major of 0 prints 0 rather than -1.
    if (info.major < 3)
        return "WebGL 2 is required, the browser gives WebGL " + std::to_string(info.major > 0 ? info.major - 1 : 0);
    return {};
}

void ContextCreated() {}

} // namespace Host::System

namespace Host {

std::string AdaptShaderSource(const std::string& source, bool fragment)
{
    static const std::string desktop = "#version 330 core";
    // Only sources opening with the desktop version line are rewritten; any other text passes
    // through unchanged.
    if (source.compare(0, desktop.size(), desktop) != 0) return source;
    std::string adapted = "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
    if (fragment) adapted += "precision highp sampler3D;\n";
    // Copies everything after the first newline, dropping the old version line; with no newline
    // the start offset equals the size and nothing is appended.
    adapted.append(source, source.find('\n') == std::string::npos ? source.size() : source.find('\n') + 1,
                   std::string::npos);
    return adapted;
}

} // namespace Host

namespace Host::Internal {

ContextInfo GetContextInfo()
{
    ContextInfo info;
    if (SDL_GL_GetCurrentContext() == nullptr) return info;
    glGetIntegerv(GL_MAJOR_VERSION, &info.major);
    glGetIntegerv(GL_MINOR_VERSION, &info.minor);
    while (glGetError() != GL_NO_ERROR) {}
    return info;
}

} // namespace Host::Internal
