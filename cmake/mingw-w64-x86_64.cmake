# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the -posix compilers,
# whose C++ library has std::thread). Libraries are looked for in the MinGW sysroot
# and in the prefix named by LUMORA_WINDOWS_PREFIX (tools/windows/build.sh builds it
# from Debian's source packages); programs of the build machine are used as they are.
# Test programs run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LUMORA_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${LUMORA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMORA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMORA_MINGW}-windres)

# The prefix reaches try_compile projects too.
if(NOT LUMORA_WINDOWS_PREFIX AND DEFINED ENV{LUMORA_WINDOWS_PREFIX})
  set(LUMORA_WINDOWS_PREFIX "$ENV{LUMORA_WINDOWS_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LUMORA_WINDOWS_PREFIX)

# Prefixes given with CMAKE_PREFIX_PATH (an installed engine, for a game built on it)
# are Windows roots too.
set(CMAKE_FIND_ROOT_PATH /usr/${LUMORA_MINGW} ${LUMORA_WINDOWS_PREFIX} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the prefix's own files, never the build machine's.
if(LUMORA_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${LUMORA_WINDOWS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# The C and C++ runtimes are linked in, so the programs need no MinGW DLL beside them.
# A DLL must not export what it takes from them (a program linking it would find the
# runtime's symbols twice); CMake links a target's objects as an archive here, so the
# runtime libraries are named one by one instead of excluding every library.
set(LUMORA_MINGW_RUNTIME_LIBS
  "libgcc.a:libgcc_eh.a:libstdc++.a:libwinpthread.a:libpthread.a:libmingwex.a:libmingw32.a:libmoldname.a:libssp.a")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static -Wl,--exclude-libs,${LUMORA_MINGW_RUNTIME_LIBS}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static -Wl,--exclude-libs,${LUMORA_MINGW_RUNTIME_LIBS}")

find_program(LUMORA_WINE wine)
if(LUMORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LUMORA_WINE})
endif()
