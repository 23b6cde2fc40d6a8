# Install rules: the program, its desktop entry, icon, AppStream metainfo and
# manual page, the demo story and the documents. Tests are never installed.
#
#   bin/pavolinde
#   share/applications/io.github.pavolinde.Pavolinde.desktop
#   share/icons/hicolor/{scalable,16x16,...,256x256}/apps/io.github.pavolinde.Pavolinde.{svg,png}
#   share/metainfo/io.github.pavolinde.Pavolinde.metainfo.xml
#   share/man/man1/pavolinde.1.gz
#   share/pavolinde/demo/data/... (the files git tracks there)
#   share/doc/pavolinde/{README.md,copyright,changelog.gz}
include(GNUInstallDirs)

set(PAVO_APP_ID io.github.pavolinde.Pavolinde)
set(PAVO_DEMO_DIR ${CMAKE_INSTALL_FULL_DATADIR}/pavolinde/demo)
set(PAVO_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})

if(PAVO_PROGRAM)
  install(TARGETS pavolinde RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (the package's) also drops the compiler's notes, as
  # Debian strips its binaries.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pavolinde\" RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR \"cannot strip bin/pavolinde\")
      endif()
    endif()")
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

# The documents: the README, the licence as Debian's machine-readable
# copyright file, and the changelog compressed as Debian installs it.
set(PAVO_MAINTAINER "The pavolinde developers <pavolinde@users.noreply.github.com>")
file(READ LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright_line "${license}")
set(PAVO_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${license}" "Permission is hereby granted" grant)
string(SUBSTRING "${license}" ${grant} -1 license)
string(STRIP "${license}" license)
# Continuation lines: indented by one space, an empty line as " .".
string(REPLACE "\n" "\n " license " ${license}")
string(REGEX REPLACE "\n [ ]*\n" "\n .\n" PAVO_LICENSE_TEXT "${license}")
configure_file(share/doc/copyright.in ${PROJECT_BINARY_DIR}/doc/copyright @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND ${PAVO_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/share/doc/changelog > ${PROJECT_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/share/doc/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(pavolinde_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)
if(PAVO_PROGRAM)
  add_dependencies(pavolinde pavolinde_changelog)
endif()
install(FILES README.md ${PROJECT_BINARY_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The install tree test: installs this build into a folder of its own and
# checks the files and their validators (tests/install/install_tree_test.sh).
if(PAVO_TESTS AND PAVO_PROGRAM)
  add_test(NAME install.tree
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/install_tree_test.sh
            ${PROJECT_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(install.tree PROPERTIES TIMEOUT 120)
endif()
