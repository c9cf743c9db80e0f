# Debian packages of the project (tools/package-deb.sh runs CPack with them):
#   talvenne             the game: program, engine library, data, menu entry, icons
#   liblumoraengine-dev  building games on the engine: headers, CMake package,
#                        pkg-config file, the engine's data folder (needs talvenne,
#                        which carries the engine's library)
# Their run-time dependencies are read off the binaries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME talvenne)
set(CPACK_PACKAGE_VENDOR "The Talvenne team")
set(CPACK_PACKAGE_CONTACT "The Talvenne team <talvenne@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Game Runtime Development)
set(CPACK_COMPONENT_GAME_GROUP talvenne)
set(CPACK_COMPONENT_RUNTIME_GROUP talvenne)
set(CPACK_COMPONENT_DEVELOPMENT_GROUP dev)
set(CPACK_DEBIAN_TALVENNE_PACKAGE_NAME talvenne)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME liblumoraengine-dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_TALVENNE_PACKAGE_SECTION games)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_TALVENNE_DESCRIPTION "side-scrolling platformer in the pages of illustrated books
 Talvenne is a platformer whose levels are the pages of two illustrated books,
 drawn in ink and wash: walk, jump and stomp through the Ink Forest and the
 Clockwork Citadel, fire the ink turret, and face the two beasts at their ends.
 .
 The package carries the game, its data and the LumoraEngine library it runs on.")
set(CPACK_DEBIAN_DEV_DESCRIPTION "LumoraEngine, the 2D engine of Talvenne: development files
 Headers, CMake package (find_package(LumoraEngine)), pkg-config file and the
 engine's data folder for building games on LumoraEngine, a 2D game engine with
 a scene of game objects and components, reflection, one document format,
 OpenGL 3.3 rendering, 2D physics, sound, behaviour trees and a level editor.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The engine's library is the package's own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${LUMORA_RUNTIME_DIR})
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "talvenne (= ${PROJECT_VERSION}), libglm-dev")
# Mesa's drivers draw where the machine has no other OpenGL.
set(CPACK_DEBIAN_TALVENNE_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
