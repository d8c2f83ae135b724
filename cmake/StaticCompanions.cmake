# ORBITRAK_STATIC_COMPANIONS: the program carries SDL_ttf, SDL_image,
# SDL_mixer, everything they need in turn, libstdc++ and libgcc, and needs
# of its host only the C library, libm, the loader and SDL 1.2 itself, as a
# shared library that a handheld's port brings beside the program. The SDL
# target links pkg-config's --static list from static archives, less SDL and
# the C library's parts, which stay shared; as one group, searched again
# until nothing more is resolved (see StaticSdl.cmake).
set(orbitrak_shared_libraries -lSDL -lm)
set(orbitrak_static_libraries ${SDL_STATIC_LDFLAGS})
list(REMOVE_ITEM orbitrak_static_libraries ${orbitrak_shared_libraries} -ldl -lpthread -lrt -lc)
set_property(TARGET PkgConfig::SDL PROPERTY INTERFACE_LINK_LIBRARIES
             -Wl,-Bstatic -Wl,--start-group ${orbitrak_static_libraries} -Wl,--end-group
             -Wl,-Bdynamic ${orbitrak_shared_libraries})
# Unreached parts of the static libraries are dropped, and with them what
# they would need of a newer C library (libstdc++'s random_device: glibc 2.36).
set_property(TARGET PkgConfig::SDL PROPERTY INTERFACE_LINK_OPTIONS -static-libstdc++ -static-libgcc
                                                                 -Wl,--gc-sections)
