# The web page's SDL: emscripten's own SDL 1.2 with SDL_ttf, SDL_image and
# SDL_mixer, written in JavaScript and linked by emcc itself. -sUSE_SDL=1
# selects it (Debian 12's emscripten does unasked, Debian 13's does not); its
# headers are system headers, like the host's SDL in the other builds. The
# host's SDL and pkg-config are never looked at. The target has the name the
# other builds get from pkg-config, so that the program's targets link it
# unchanged.
if(NOT EMSCRIPTEN OR NOT ORBITRAK_PLATFORM STREQUAL "web")
  message(FATAL_ERROR "The web page builds with emscripten's toolchain and ORBITRAK_PLATFORM=web only:\n"
                      "  emcmake cmake -S . -B build-web -DORBITRAK_PLATFORM=web\n"
                      "or tools/make-web.sh OUTDIR")
endif()
add_library(PkgConfig::SDL INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL PROPERTIES
                      INTERFACE_COMPILE_OPTIONS -sUSE_SDL=1
                      INTERFACE_LINK_OPTIONS -sUSE_SDL=1
                      INTERFACE_INCLUDE_DIRECTORIES ${EMSCRIPTEN_SYSROOT}/include/SDL)
