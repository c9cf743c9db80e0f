# Precompiled headers. Most of what one of our source files costs to compile is parsing
# the standard library and GLM (GoogleTest too, in the test programs): a target with
# several sources parses them once, into a precompiled header of its own, instead of
# once per source. Turn it off (-DLUMORA_PRECOMPILED_HEADERS=OFF) to check that each file
# includes what it uses.
option(LUMORA_PRECOMPILED_HEADERS "Precompile the standard library, GLM and GoogleTest headers" ON)

set(LUMORA_PRECOMPILED_STANDARD_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <limits> <list> <map> <memory> <mutex> <set> <sstream>
  <stdexcept> <string> <thread> <unordered_map> <utility> <vector>
  <glm/glm.hpp>)
set(LUMORA_PRECOMPILED_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

# lumora_precompile_headers(TARGET [HEADER...]): TARGET's sources start with the common
# headers and the HEADERs given.
function(lumora_precompile_headers target)
  if(LUMORA_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${LUMORA_PRECOMPILED_STANDARD_HEADERS} ${ARGN})
  endif()
endfunction()

# lumora_reuse_precompiled_headers(TARGET FROM): TARGET uses FROM's precompiled header (the
# two are compiled with the same options).
function(lumora_reuse_precompiled_headers target from)
  if(LUMORA_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
