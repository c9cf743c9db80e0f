#pragma once

// OpenGL for the engine's renderer on the desktop: the 3.3 core profile, its entry
// points loaded by GLEW. Each system's build puts its own GLInternal.h on the include
// path; the renderer includes "GLInternal.h" and writes GLSL 3.30 core.

#include <GL/glew.h>
