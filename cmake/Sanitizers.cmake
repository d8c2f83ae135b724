# ORBITRAK_SANITIZE: builds every target of the tree (the program, its
# libraries, the test driver, the tests and the tools) with AddressSanitizer
# and UndefinedBehaviorSanitizer. The first report ends the process, so a test
# cannot pass over one.
#
# The tests preload the test driver into the program, which puts the driver
# ahead of the ASan runtime in the list of loaded libraries; ASan refuses to
# start then unless ASAN_OPTIONS holds verify_asan_link_order=0. That is safe
# here because the driver is itself built with ASan: it links the same runtime
# and allocates through it, so nothing is allocated before ASan is ready.
# tests/sanitize.sh sets that and the other options for a run of ctest.
option(ORBITRAK_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(ORBITRAK_SANITIZE)
  set(ORBITRAK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
                               -fno-sanitize-recover=all)
  add_compile_options(${ORBITRAK_SANITIZER_FLAGS})
  add_link_options(${ORBITRAK_SANITIZER_FLAGS})
endif()
