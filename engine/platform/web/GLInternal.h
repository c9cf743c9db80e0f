#pragma once

// OpenGL for the engine's renderer in the browser: OpenGL ES 3.0 (WebGL 2), reached
// through emscripten's GL library. Shaders written in GLSL 3.30 core are adapted when
// compiled (Host::AdaptShaderSource).

#include <GLES3/gl3.h>
