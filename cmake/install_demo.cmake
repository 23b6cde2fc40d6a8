# Installs the demo story's files that git tracks (run when installing, from
# cmake/install.cmake): PAVO_SOURCE_DIR is the clone, PAVO_DEMO_DESTINATION
# the folder to fill. Outside a git clone (a source archive) every file of
# demo/data is installed but the bookmark.
find_program(PAVO_GIT git)
set(tracked)
set(listed 1)
if(PAVO_GIT)
  execute_process(COMMAND "${PAVO_GIT}" ls-files -- demo/data
    WORKING_DIRECTORY "${PAVO_SOURCE_DIR}"
    OUTPUT_VARIABLE tracked RESULT_VARIABLE listed ERROR_QUIET)
endif()
if(listed EQUAL 0 AND NOT tracked STREQUAL "")
  string(STRIP "${tracked}" tracked)
  string(REPLACE "\n" ";" tracked "${tracked}")
  set(files)
  foreach(file IN LISTS tracked)
    if(NOT file MATCHES "^demo/data/[^/]+$")
      message(FATAL_ERROR "the demo story has a file in a subfolder: ${file}")
    endif()
    list(APPEND files "${PAVO_SOURCE_DIR}/${file}")
  endforeach()
else()
  file(GLOB files LIST_DIRECTORIES false "${PAVO_SOURCE_DIR}/demo/data/*")
  list(FILTER files EXCLUDE REGEX "/shiori\\.txt$")
endif()
file(INSTALL DESTINATION "${PAVO_DEMO_DESTINATION}" TYPE FILE FILES ${files})
