# SDL 1.2 and its three companions, as the target PkgConfig::SDL and, for a
# static link, the list SDL_STATIC_LDFLAGS. Each is taken from its pkg-config
# file where it has one. Some toolchains install a companion without one (the
# Open2x toolchain has .pc files for SDL, FreeType, libpng and zlib only):
# such a companion is its header in SDL/ and its library, found in the
# toolchain's roots, and what it needs comes from pkg-config after it.
find_package(PkgConfig REQUIRED)

set(sdl_companions SDL_ttf SDL_image SDL_mixer)
# What a companion without a .pc file needs in a static link, as pkg-config
# modules: its image formats are PNG only and its sounds WAV only, which need
# no more. FreeType reads compressed fonts with zlib.
set(SDL_ttf_needs freetype2 zlib)
set(SDL_image_needs libpng zlib)
set(SDL_mixer_needs "")

# Where pkg-config looks and find_* look, for the message of a missing library.
if(DEFINED ENV{PKG_CONFIG_LIBDIR})
  set(sdl_pkg_config_dirs "$ENV{PKG_CONFIG_LIBDIR}")
else()
  execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --variable pc_path pkg-config
                  OUTPUT_VARIABLE sdl_pkg_config_dirs OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(DEFINED ENV{PKG_CONFIG_PATH})
  set(sdl_pkg_config_dirs "$ENV{PKG_CONFIG_PATH}:${sdl_pkg_config_dirs}")
endif()
if(CMAKE_FIND_ROOT_PATH)
  set(sdl_search_roots ${CMAKE_FIND_ROOT_PATH})
else()
  set(sdl_search_roots ${CMAKE_SYSTEM_PREFIX_PATH})
  list(REMOVE_DUPLICATES sdl_search_roots)
endif()
string(REPLACE ";" ", " sdl_search_roots "${sdl_search_roots}")

# A static program takes the companion's archive, whatever else is beside it.
set(sdl_static_link OFF)
if(ORBITRAK_STATIC OR ORBITRAK_STATIC_COMPANIONS)
  set(sdl_static_link ON)
endif()

# A missing library stops the configuration with one line: a message that
# starts with a space is one CMake does not wrap.

# A pkg-config module that must be there; WHY says what needs it.
function(sdl_require_module module why)
  execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --exists ${module} RESULT_VARIABLE missing)
  if(missing)
    message(FATAL_ERROR " ${module} is missing${why}: no ${module}.pc in ${sdl_pkg_config_dirs}")
  endif()
endfunction()

# The libraries of the companions without a .pc file, and the pkg-config
# modules: SDL's first, as its -L folder is then searched first (the ARM
# sysroot has a minimal static SDL in front of Debian's), then what the
# companions need. The static link takes them as one group (StaticSdl.cmake),
# the companions' archives in front.
sdl_require_module(sdl "")
set(sdl_modules sdl)
set(sdl_companion_libraries)
set(sdl_companion_include_dirs)
foreach(companion ${sdl_companions})
  execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --exists ${companion}
                  RESULT_VARIABLE companion_has_no_pc)
  if(NOT companion_has_no_pc)
    list(APPEND sdl_modules ${companion})
    continue()
  endif()
  set(library_name ${companion})
  set(library_file lib${companion}.so/.a)
  if(sdl_static_link)
    set(library_name lib${companion}.a)
    set(library_file ${library_name})
  endif()
  find_path(${companion}_INCLUDE_DIR ${companion}.h PATH_SUFFIXES SDL)
  find_library(${companion}_LIBRARY NAMES ${library_name})
  if(NOT ${companion}_INCLUDE_DIR OR NOT ${companion}_LIBRARY)
    message(FATAL_ERROR " ${companion} is missing: no ${companion}.pc in ${sdl_pkg_config_dirs}, "
                        "nor SDL/${companion}.h and ${library_file} under ${sdl_search_roots}")
  endif()
  list(APPEND sdl_companion_libraries ${${companion}_LIBRARY})
  list(APPEND sdl_companion_include_dirs ${${companion}_INCLUDE_DIR})
  foreach(module ${${companion}_needs})
    sdl_require_module(${module} ", which ${companion} needs")
  endforeach()
  list(APPEND sdl_modules ${${companion}_needs})
endforeach()
# A module needed twice is linked where it is needed last, after all its users.
list(REVERSE sdl_modules)
list(REMOVE_DUPLICATES sdl_modules)
list(REVERSE sdl_modules)
pkg_check_modules(SDL REQUIRED IMPORTED_TARGET ${sdl_modules})

if(sdl_companion_libraries)
  get_target_property(sdl_libraries PkgConfig::SDL INTERFACE_LINK_LIBRARIES)
  set_property(TARGET PkgConfig::SDL PROPERTY INTERFACE_LINK_LIBRARIES ${sdl_companion_libraries}
                                                                       ${sdl_libraries})
  set_property(TARGET PkgConfig::SDL APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES
                                                     ${sdl_companion_include_dirs})
  list(PREPEND SDL_STATIC_LDFLAGS ${sdl_companion_libraries})
endif()
