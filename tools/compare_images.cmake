# Runs make_images into OUT_DIR and checks that each picture it writes holds
# the same pixels in the same format as the one in EXPECTED_DIR, and that the
# format is the one below. The bytes may differ: they depend on the versions
# of libpng and zlib.
# Usage: cmake -DMAKE_IMAGES=... -DCOMPARE_PNG=... -DOUT_DIR=... -DEXPECTED_DIR=...
#              -P compare_images.cmake
foreach(var MAKE_IMAGES COMPARE_PNG OUT_DIR EXPECTED_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

# 8-bit RGB and nothing more (no alpha, no tRNS, no gamma or colour chunks, not
# interlaced): the magenta around the satellite is keyed out by its colour.
set(pictures
    "satellite.png=64 x 48, 8-bit RGB"
    "orbitrak.png=32 x 32, 8-bit RGB"
    "orbitrak-64.png=64 x 64, 8-bit RGB"
    "orbitrak-128.png=128 x 128, 8-bit RGB"
    "orbitrak-256.png=256 x 256, 8-bit RGB")

file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
execute_process(COMMAND "${MAKE_IMAGES}" "${OUT_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_images failed: ${result}")
endif()

foreach(picture IN LISTS pictures)
  string(REPLACE "=" ";" picture "${picture}")
  list(GET picture 0 name)
  list(GET picture 1 format)
  execute_process(COMMAND "${COMPARE_PNG}" "${EXPECTED_DIR}/${name}" "${OUT_DIR}/${name}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${EXPECTED_DIR}/${name} is not what make_images draws; "
                        "regenerate it with: make_images ${EXPECTED_DIR}")
  endif()
  if(NOT found STREQUAL format)
    message(FATAL_ERROR "${EXPECTED_DIR}/${name} is ${found}, not ${format}")
  endif()
  message(STATUS "${name} matches: ${found}")
endforeach()
