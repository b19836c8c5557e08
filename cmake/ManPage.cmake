# Man pages are hand-written roff in docs/man/NAME.SECTION.in (@PROJECT_VERSION@ filled in) and
# installed gzip-compressed, the form a Debian package needs; man reads them so from any prefix.
include_guard(GLOBAL)
include(GNUInstallDirs)

function(tavro_install_man_page name section)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.${section})
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${name}.${section}.in ${page} @ONLY)
  # -n keeps the name and time stamp out of the archive, so equal pages give equal bytes.
  add_custom_command(OUTPUT ${page}.gz
    COMMAND gzip -9n -c ${page} > ${page}.gz
    DEPENDS ${page}
    VERBATIM)
  add_custom_target(${name}-man-page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
