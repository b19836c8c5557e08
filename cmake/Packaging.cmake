# Installation of the desktop program and a Debian package of everything installed.
# tavro-cli installs itself from cli/; this file adds the wizard, its desktop entry and icons.
include(GNUInstallDirs)

install(TARGETS tavro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/res/tavro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/res/icon128.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME tavro.png)
install(FILES ${CMAKE_SOURCE_DIR}/res/tavro.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)

set(CPACK_PACKAGE_NAME tavro)
set(CPACK_PACKAGE_VENDOR Veltra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sort, randomize, split, merge and filter email lists of any size")
set(CPACK_PACKAGE_DESCRIPTION
    "Tavro processes plain-text email lists of any size in blocks: a Qt wizard (tavro) and a command-line tool (tavro-cli).")
set(CPACK_PACKAGE_CONTACT "Veltra <tavro@veltra.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Veltra <tavro@veltra.example>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.veltra.example/")
# The Qt and C++ library dependencies are read from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
