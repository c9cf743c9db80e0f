# Packages of the project, made by CPack from the install rules' components.
#
# Windows (tools/windows/build.sh --package): one zip, Talvenne-windows-x86_64.zip, of
# component Game: the folder Talvenne/ with the program, the engine's DLL (both stripped),
# the data and README.txt.
#
# Debian (tools/package-deb.sh, from a build folder of their own configured for /usr),
# one package per component:
#   liblumoraengine0     component Runtime: the engine's shared library, with a shlibs
#                        file so that dpkg-shlibdeps gives games built on it their
#                        dependency, and the ldconfig trigger
#   liblumoraengine-dev  component Development: headers, CMake package, pkg-config file,
#                        the engine's data folder; depends on the library
#   talvenne             component Game: the program, its data, menu entry, icons and
#                        manual page; depends on the library
# Each carries the copyright file and the changelog in /usr/share/doc/<package>/. Their
# other run-time dependencies are read off the binaries by dpkg-shlibdeps. The files of
# the packages themselves are in packaging/debian/.
set(CPACK_PACKAGE_NAME talvenne)
set(CPACK_PACKAGE_VENDOR "The Talvenne team")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Programs and libraries without their symbols (the build keeps its own copies).
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Talvenne-windows-x86_64)
  # One archive of the game's component alone (not the development files).
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Game;/")
  # The install rules put everything in Talvenne/ already.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
  return()
endif()
if(NOT UNIX OR CMAKE_CROSSCOMPILING)
  return()
endif()

set(LUMORA_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/packaging/debian)
set(LUMORA_PACKAGE_MAINTAINER "Talvenne maintainers <maintainers@talvenne.example.org>"
    CACHE STRING "Maintainer of the Debian packages (name <address>)")

# The changelog's latest entry is the version being packaged.
file(STRINGS ${LUMORA_DEBIAN_DIR}/changelog LUMORA_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT LUMORA_CHANGELOG_HEAD MATCHES "^talvenne \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog does not start with an entry for version ${PROJECT_VERSION}: "
                      "${LUMORA_CHANGELOG_HEAD}")
endif()

# Compressed documents as Debian ships them: gzip -9, no name or time stamp inside, so
# the same sources give the same packages.
find_program(LUMORA_GZIP gzip REQUIRED)
set(LUMORA_DEBIAN_BUILD_DIR ${CMAKE_BINARY_DIR}/debian)
file(MAKE_DIRECTORY ${LUMORA_DEBIAN_BUILD_DIR})
foreach(document changelog talvenne.6)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LUMORA_DEBIAN_DIR}/${document})
  execute_process(COMMAND ${LUMORA_GZIP} -9 -n -c ${LUMORA_DEBIAN_DIR}/${document}
                  OUTPUT_FILE ${LUMORA_DEBIAN_BUILD_DIR}/${document}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# Documents of each package.
foreach(component_package Runtime:liblumoraengine0 Development:liblumoraengine-dev Game:talvenne)
  string(REPLACE ":" ";" pair ${component_package})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${LUMORA_DEBIAN_DIR}/copyright ${LUMORA_DEBIAN_BUILD_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()
install(FILES ${LUMORA_DEBIAN_BUILD_DIR}/talvenne.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT Game)
# The program's own name (Talvenne, beside the command talvenne) has the same page.
install(CODE "execute_process(COMMAND \${CMAKE_COMMAND} -E create_symlink talvenne.6.gz
  \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man6/Talvenne.6.gz)" COMPONENT Game)

# The packages' fonts are the system's: each font file of the data that is a copy of one
# of Debian's font packages is installed as a link to it, and the packages holding the
# data depend on that font package (for packages installed into /usr, where the links
# point; tools/package-deb.sh turns it on).
option(LUMORA_SYSTEM_FONTS "Install the data's copies of system fonts as links to them" OFF)
set(LUMORA_FONT_PACKAGES)
if(LUMORA_SYSTEM_FONTS)
  set(system_fonts)
  foreach(pair "/usr/share/fonts/truetype/dejavu=fonts-dejavu-core" "/usr/share/fonts/truetype/liberation=fonts-liberation")
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 folder)
    list(GET pair 1 font_package)
    file(GLOB fonts ${folder}/*.ttf)
    foreach(font ${fonts})
      file(SHA256 ${font} sum)
      set(system_font_${sum} ${font})
      set(system_font_package_${sum} ${font_package})
    endforeach()
  endforeach()
  file(GLOB_RECURSE data_fonts RELATIVE ${PROJECT_SOURCE_DIR}/data ${PROJECT_SOURCE_DIR}/data/*.ttf)
  foreach(font ${data_fonts})
    file(SHA256 ${PROJECT_SOURCE_DIR}/data/${font} sum)
    if(NOT system_font_${sum})
      message(FATAL_ERROR "data/${font} is no copy of a font of fonts-dejavu-core or fonts-liberation on this "
                          "machine: install them, or configure with -DLUMORA_SYSTEM_FONTS=OFF")
    endif()
    # Where the data is installed: the game's folder, and the engine's for its own.
    set(places "${CMAKE_INSTALL_DATADIR}/talvenne:Game")
    if(font MATCHES "^LumoraLib/")
      list(APPEND places "${CMAKE_INSTALL_DATADIR}/LumoraEngine:Development")
      list(APPEND LUMORA_DEV_FONT_PACKAGES ${system_font_package_${sum}})
    endif()
    list(APPEND LUMORA_FONT_PACKAGES ${system_font_package_${sum}})
    foreach(place ${places})
      string(REPLACE ":" ";" place ${place})
      list(GET place 0 folder)
      list(GET place 1 component)
      get_filename_component(font_folder "${CMAKE_INSTALL_PREFIX}/${folder}/${font}" DIRECTORY)
      file(RELATIVE_PATH link "${font_folder}" "${system_font_${sum}}")
      install(CODE "set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}/${font}\")
  file(REMOVE \"\${installed}\")
  file(CREATE_LINK \"${link}\" \"\${installed}\" SYMBOLIC)" COMPONENT ${component})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES LUMORA_FONT_PACKAGES)
  list(REMOVE_DUPLICATES LUMORA_DEV_FONT_PACKAGES)
endif()

set(CPACK_PACKAGE_CONTACT "${LUMORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development Game)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE talvenne)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The engine's library is found in the build folder; the dependency on its package is
# named below, with the version the shlibs file gives.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${LUMORA_RUNTIME_DIR})

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME liblumoraengine0)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# dpkg runs ldconfig through the library package's trigger; the maintainer scripts CPack
# writes to call ldconfig itself are taken out again once the packages are made.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${LUMORA_DEBIAN_DIR}/liblumoraengine0/triggers)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianLdconfigTrigger.cmake)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "LumoraEngine, a 2D game engine: shared library
LumoraEngine is the 2D game engine Talvenne runs on: a scene of named game
objects with components (sprites, text, particles, buttons, cameras, rigid
bodies and colliders, sounds, animation, behaviours), a run-time reflection
registry, one text document format for levels, prefabs and configuration,
OpenGL 3.3 rendering, fixed-step 2D physics, a software sound mixer, behaviour
trees, asynchronous script tasks and an in-engine level editor.

This package holds the shared library games run with.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME liblumoraengine-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "liblumoraengine0 (= ${PROJECT_VERSION}), libglm-dev")
foreach(font_package ${LUMORA_DEV_FONT_PACKAGES})
  string(APPEND CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS ", ${font_package}")
endforeach()
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "LumoraEngine, a 2D game engine: development files
LumoraEngine is the 2D game engine Talvenne runs on: a scene of named game
objects with components, reflection, one document format, OpenGL 3.3
rendering, 2D physics, sound, behaviour trees and a level editor.

This package holds what a game on the engine builds with: the headers, the
CMake package (find_package(LumoraEngine)), the pkg-config file
(LumoraEngine.pc) and the engine's data folder to copy beside a game.")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME talvenne)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "liblumoraengine0 (= ${PROJECT_VERSION})")
foreach(font_package ${LUMORA_FONT_PACKAGES})
  string(APPEND CPACK_DEBIAN_GAME_PACKAGE_DEPENDS ", ${font_package}")
endforeach()
# Mesa's drivers draw where the machine has no other OpenGL; a start-up failure's message
# box needs the X server's core fonts (or zenity, which SDL falls back to).
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xfonts-base | zenity")
set(CPACK_DEBIAN_GAME_DESCRIPTION "side-scrolling platformer in the pages of illustrated books
Talvenne is a platformer whose levels are the pages of two illustrated books,
drawn in ink and wash: walk, jump and stomp through the Ink Forest and the
Clockwork Citadel, fire the ink turret, and face the two beasts at their ends.
It needs OpenGL 3.3.")
include(CPack)
