# Installation of the desktop program and a Debian package of everything installed.
# tavro-cli installs itself from cli/ (with its man page and completion); this file adds the
# wizard, its desktop entry, icons and man page, and the package's copyright and changelog.
include(GNUInstallDirs)

install(TARGETS tavro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/res/tavro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon set the program shows too: hicolor 16 to 256 pixels, drawn at build time, and scalable.
install(DIRECTORY ${TAVRO_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${TAVRO_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

include(${CMAKE_SOURCE_DIR}/cmake/CompressedDocs.cmake)
tavro_install_man_page(tavro 1)

set(CPACK_PACKAGE_NAME tavro)
set(CPACK_PACKAGE_VENDOR Veltra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sort, randomize, split, merge and filter email lists of any size")
# Debian shows the description as it stands: lines of at most 80 characters, "." for a blank line.
set(CPACK_PACKAGE_DESCRIPTION [[
Tavro processes plain-text lists of email addresses, one address a line, of
any size: it filters a list against a file of addresses or domains to drop,
sorts it by email or by domain, removes duplicates, shuffles it, inserts an
address at a fixed interval, extracts a random sublist, splits it into parts
and merges lists. Lists are read in blocks, so their size is bounded by disk
space, not by memory.
.
This package holds the desktop wizard (tavro, Qt 6) and the command-line tool
(tavro-cli) for terminals and scripts, with manual pages and bash completion.]])
set(CPACK_PACKAGE_CONTACT "Veltra <tavro@veltra.example>") # also the Debian maintainer
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.veltra.example/")
# The Qt and C++ library dependencies are read from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform plugins (xcb on a desktop, offscreen without a display) are loaded at run time,
# so the binaries do not name them: the package depends on the Debian package that holds the
# plugins of the Qt it is built with, found by asking dpkg who owns them. On Debian 12 that is
# libqt6gui6, which the binaries name already (qt6-qpa-plugins, which it only recommends, holds
# the vnc plugin alone); where the plugins are a package of their own, that package is added.
# test.sh checks the result in the built package.
function(tavro_debian_owner file out)
  execute_process(COMMAND dpkg-query --search ${file} OUTPUT_VARIABLE owner RESULT_VARIABLE status
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "" PARENT_SCOPE)
  if(status EQUAL 0 AND owner MATCHES "^([a-z0-9][a-z0-9.+-]*)(:[a-z0-9]+)?: ")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  endif()
endfunction()
get_target_property(gui_library Qt6::Gui LOCATION)
tavro_debian_owner(${gui_library} gui_package)
set(platform_plugin_packages "")
foreach(plugin QXcbIntegrationPlugin QOffscreenIntegrationPlugin)
  find_package(Qt6${plugin} CONFIG QUIET HINTS ${Qt6Gui_DIR})
  if(NOT TARGET Qt6::${plugin})
    message(FATAL_ERROR "Qt's platform plugin ${plugin} is not installed")
  endif()
  get_target_property(plugin_file Qt6::${plugin} LOCATION)
  tavro_debian_owner(${plugin_file} plugin_package)
  if(NOT plugin_package)
    message(STATUS "Packaging: no Debian package owns ${plugin_file}; the .deb does not name it")
  elseif(NOT plugin_package STREQUAL gui_package)
    list(APPEND platform_plugin_packages ${plugin_package})
  endif()
endforeach()
list(REMOVE_DUPLICATES platform_plugin_packages)
list(JOIN platform_plugin_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# /usr/share/doc/tavro: the copyright file in Debian's machine-readable format, made from LICENSE,
# and the Debian changelog, compressed like the man pages. The version is native (no Debian
# revision): upstream builds the package itself, so the changelog is changelog.gz.
set(TAVRO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tavro)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/docs/debian/changelog)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n+(Permission.*[^\n])")
  message(FATAL_ERROR "LICENSE: no copyright line followed by the permission text")
endif()
set(copyright_holder ${CMAKE_MATCH_1})
string(REGEX REPLACE "\n\n" "\n.\n" license_text "${CMAKE_MATCH_2}")
string(REGEX REPLACE "\n" "\n " license_text " ${license_text}")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Tavro
Upstream-Contact: @CPACK_PACKAGE_CONTACT@
Source: @CPACK_DEBIAN_PACKAGE_HOMEPAGE@

Files: *
Copyright: @copyright_holder@
License: Expat
@license_text@
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${TAVRO_DOC_DIR})

file(STRINGS ${CMAKE_SOURCE_DIR}/docs/debian/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^tavro \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "docs/debian/changelog: the first entry must be for version ${PROJECT_VERSION}")
endif()
tavro_install_gzipped(${CMAKE_SOURCE_DIR}/docs/debian/changelog ${TAVRO_DOC_DIR})

include(CPack)
