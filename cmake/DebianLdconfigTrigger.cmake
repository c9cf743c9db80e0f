# CPack post-build script of the Debian packages (cmake/Packaging.cmake): CPack gives a
# package holding a shared library in /usr/lib maintainer scripts that run ldconfig
# themselves. Debian packages leave that to dpkg's ldconfig trigger (the library
# package's `triggers` file), so those scripts are taken out of the packages again.
# Scripts that do anything else are kept.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  set(changed FALSE)
  foreach(script postinst postrm)
    set(file "${tree}/DEBIAN/${script}")
    if(NOT EXISTS "${file}")
      continue()
    endif()
    file(READ "${file}" text)
    # CPack's script: the shell line, `set -e`, and ldconfig on configure (or remove).
    string(REGEX REPLACE "[ \t\r\n]+" " " words "${text}")
    if(words MATCHES "^#!/bin/sh set -e if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then ldconfig fi ?$")
      file(REMOVE "${file}")
      set(changed TRUE)
    endif()
  endforeach()
  if(changed)
    if(NOT EXISTS "${tree}/DEBIAN/triggers")
      message(FATAL_ERROR "${package}: ldconfig calls taken out, but the package has no ldconfig trigger")
    endif()
    execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build "${tree}" "${package}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
