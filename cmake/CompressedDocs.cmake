# Files that a Debian package must hold compressed (man pages, the changelog) are installed as
# gzip -9n made them, from any prefix alike (man reads them so). -n keeps the file's name and time
# stamp out of the archive, so equal files give equal bytes.
include_guard(GLOBAL)
include(GNUInstallDirs)

function(tavro_install_gzipped file destination)
  get_filename_component(name ${file} NAME)
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/gz/${name}.gz)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND gzip -9n -c ${file} > ${gz}
    DEPENDS ${file}
    VERBATIM)
  add_custom_target(gzip-${name} ALL DEPENDS ${gz})
  install(FILES ${gz} DESTINATION ${destination})
endfunction()

# A man page is hand-written roff in docs/man/NAME.SECTION.in, with @PROJECT_VERSION@ filled in.
function(tavro_install_man_page name section)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.${section})
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${name}.${section}.in ${page} @ONLY)
  tavro_install_gzipped(${page} ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
