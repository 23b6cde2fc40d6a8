# Install rules: the program, its desktop entry, icon, AppStream metainfo and
# manual page, the demo story and the documents. Tests are never installed.
#
#   bin/pavolinde
#   share/applications/io.github.pavolinde.Pavolinde.desktop
#   share/icons/hicolor/{scalable,16x16,...,256x256}/apps/io.github.pavolinde.Pavolinde.{svg,png}
#   share/metainfo/io.github.pavolinde.Pavolinde.metainfo.xml
#   share/man/man1/pavolinde.1.gz
#   share/pavolinde/demo/data/... (the files git tracks there)
#   share/doc/pavolinde/README.md
# (A package adds its copyright file and changelog: debian/.)
include(GNUInstallDirs)

set(PAVO_APP_ID io.github.pavolinde.Pavolinde)
set(PAVO_DEMO_DIR ${CMAKE_INSTALL_FULL_DATADIR}/pavolinde/demo)
set(PAVO_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})

if(PAVO_PROGRAM)
  install(TARGETS pavolinde RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES share/applications/${PAVO_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES share/metainfo/${PAVO_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES share/icons/hicolor/scalable/apps/${PAVO_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES share/icons/hicolor/${size}x${size}/apps/${PAVO_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page, with the version and the installed paths filled in,
# compressed as Debian installs manual pages.
configure_file(share/man/pavolinde.1.in ${PROJECT_BINARY_DIR}/man/pavolinde.1 @ONLY)
find_program(PAVO_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/man/pavolinde.1.gz
  COMMAND ${PAVO_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/man/pavolinde.1 > ${PROJECT_BINARY_DIR}/man/pavolinde.1.gz
  DEPENDS ${PROJECT_BINARY_DIR}/man/pavolinde.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(pavolinde_man ALL DEPENDS ${PROJECT_BINARY_DIR}/man/pavolinde.1.gz)
if(PAVO_PROGRAM)
  # Building only the program (--target pavolinde) still makes the page.
  add_dependencies(pavolinde pavolinde_man)
endif()
install(FILES ${PROJECT_BINARY_DIR}/man/pavolinde.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The demo story, as share/pavolinde/demo/data/: the files of the clone's
# demo/data that git tracks, listed when installing, so that a bookmark or
# anything else left in the working tree stays out.
install(CODE "
  set(PAVO_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(PAVO_DEMO_DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/pavolinde/demo/data\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install_demo.cmake\")")

# The README, its links to the repository's other files made links to the
# project's pages (those files are not installed).
set(PAVO_HOMEPAGE https://github.com/pavolinde/pavolinde)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS README.md)
file(READ README.md readme)
string(REGEX REPLACE "!\\[([^]]*)\\]\\(([^:)]+)\\)" "![\\1](${PAVO_HOMEPAGE}/raw/main/\\2)" readme "${readme}")
# (A link to a heading of the README itself, "#...", stays as it is.)
string(REGEX REPLACE "\\[([^]]*)\\]\\(([^:)#][^:)]*)\\)" "[\\1](${PAVO_HOMEPAGE}/blob/main/\\2)" readme "${readme}")
file(WRITE ${PROJECT_BINARY_DIR}/doc/README.md "${readme}")
install(FILES ${PROJECT_BINARY_DIR}/doc/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
