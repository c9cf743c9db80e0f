# The browser build (emscripten, WebAssembly + WebGL 2): the libraries come from the
# prefix tools/web/build.sh builds from Debian's source packages (SDL2, FreeType, stb,
# Dear ImGui, GoogleTest, GLM), found through its pkg-config files; OpenGL is
# emscripten's own (no GLEW). Everything is built with threads (-pthread, which needs
# the page to be served with the two cross-origin isolation headers) and C++ exceptions.
if(NOT LUMORA_WEB_PREFIX)
  message(FATAL_ERROR "The web build needs LUMORA_WEB_PREFIX, the libraries' prefix: use tools/web/build.sh")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${LUMORA_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
list(APPEND CMAKE_FIND_ROOT_PATH ${LUMORA_WEB_PREFIX})

add_compile_options(-pthread -fexceptions)
# emscripten's compiler is clang, whose -Wall also checks what the reflection macro
# (LUMORA_OBJECT) cannot say: it declares the same virtual functions in a root class and
# in the classes derived from it, so they cannot be marked override, and each class's
# Equal takes its own type, hiding the base's (GCC's -Wall does not look for either).
add_compile_options(-Wno-inconsistent-missing-override -Wno-overloaded-virtual)
add_link_options(-pthread -fexceptions)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
pkg_check_modules(GLM REQUIRED IMPORTED_TARGET GLOBAL glm)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET GLOBAL stb)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET GLOBAL freetype2)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET GLOBAL imgui)
add_library(SDL2::SDL2 ALIAS PkgConfig::SDL2)
add_library(glm::glm ALIAS PkgConfig::GLM)
# GL is linked in by emscripten; nothing stands for GLEW.
add_library(PkgConfig::GLEW INTERFACE IMPORTED GLOBAL)
add_library(OpenGL::GL INTERFACE IMPORTED GLOBAL)

# Link options of the programs that run in a page: WebGL 2 only; the memory grows as
# levels load; a pool of threads started with the page (a thread started beyond it
# would only start once the page's thread returns to the browser, and the engine waits
# for its tasks): the sound device's, the asset loader's two, the sound feeder's and up
# to 16 task threads alive at once; the page's helpers ($autoResumeAudioContext and
# $dynCall for SDL's sound, and $stringToNewUTF8; listed in cmake/web/ since CMake would
# mangle a '$' in a link option); the in-memory file system with IndexedDB for the player's
# folders (tools/web/index.html mounts /persistent).
set(LUMORA_WEB_PAGE_LINK_OPTIONS
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=256MB -sMAXIMUM_MEMORY=2GB
  -sPTHREAD_POOL_SIZE=20
  -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency','callMain']"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/cmake/web/page-library-functions.json)
# Test programs run under node, with the build machine's files (NODERAWFS).
set(LUMORA_WEB_NODE_LINK_OPTIONS
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB -sMAXIMUM_MEMORY=2GB
  -sPTHREAD_POOL_SIZE=20 -sEXIT_RUNTIME=1 -sNODERAWFS=1
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/cmake/web/node-library-functions.json)
