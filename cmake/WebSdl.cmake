# The web page's SDL: emscripten's own SDL 1.2 with SDL_ttf, SDL_image and
# SDL_mixer, written in JavaScript and linked by emcc itself (its headers are
# in emcc's own include path). The host's SDL and pkg-config are never looked
# at. The target has the name the other builds get from pkg-config, so that
# the program's targets link it unchanged.
if(NOT EMSCRIPTEN OR NOT ORBITRAK_PLATFORM STREQUAL "web")
  message(FATAL_ERROR "The web page builds with emscripten's toolchain and ORBITRAK_PLATFORM=web only:\n"
                      "  emcmake cmake -S . -B build-web -DORBITRAK_PLATFORM=web\n"
                      "or tools/make-web.sh OUTDIR")
endif()
add_library(PkgConfig::SDL INTERFACE IMPORTED)
