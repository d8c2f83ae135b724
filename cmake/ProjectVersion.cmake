# Prints the project's version, as project() in the top CMakeLists.txt gives
# it, for the packaging scripts: cmake -P cmake/ProjectVersion.cmake
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt project_line
     REGEX "^project\\(orbitrak VERSION [0-9.]+ ")
string(REGEX REPLACE "^project\\(orbitrak VERSION ([0-9.]+) .*" "\\1" version "${project_line}")
if(NOT version MATCHES "^[0-9]+(\\.[0-9]+)*$")
  message(FATAL_ERROR "No project(orbitrak VERSION ...) line in ${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${version})
