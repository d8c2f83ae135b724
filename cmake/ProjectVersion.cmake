# The program's version, read from src/version.h, its one home. Included, it
# sets orbitrak_version (for project()); run as a script, it prints it, for
# the packaging scripts: cmake -P cmake/ProjectVersion.cmake
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../src/version.h version_line
     REGEX "^#define ORBITRAK_VERSION \"[0-9.]+\"$")
string(REGEX REPLACE "^#define ORBITRAK_VERSION \"([0-9.]+)\"$" "\\1" orbitrak_version
                     "${version_line}")
if(NOT orbitrak_version MATCHES "^[0-9]+(\\.[0-9]+)*$")
  message(FATAL_ERROR "No #define ORBITRAK_VERSION \"N.N.N\" in ${CMAKE_CURRENT_LIST_DIR}/../src/version.h")
endif()
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${orbitrak_version})
endif()
