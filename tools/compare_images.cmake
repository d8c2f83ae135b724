# Runs make_images into OUT_DIR and checks that each picture it writes is
# byte for byte the same as the one in EXPECTED_DIR.
# Usage: cmake -DMAKE_IMAGES=... -DOUT_DIR=... -DEXPECTED_DIR=... -P compare_images.cmake
foreach(var MAKE_IMAGES OUT_DIR EXPECTED_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
execute_process(COMMAND "${MAKE_IMAGES}" "${OUT_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_images failed: ${result}")
endif()

foreach(name satellite.png orbitrak.png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                          "${OUT_DIR}/${name}" "${EXPECTED_DIR}/${name}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${EXPECTED_DIR}/${name} is not what make_images draws; "
                        "regenerate it with: make_images ${EXPECTED_DIR}")
  endif()
  message(STATUS "${name} matches")
endforeach()
