# ORBITRAK_STATIC: the program carries SDL, its companion libraries and
# everything they need in turn, as device programs are usually shipped, so it
# runs whatever SDL the device's firmware has. The SDL target links
# pkg-config's --static list instead of the shared libraries, and the program
# itself is linked with -static (src/CMakeLists.txt). CMake drops repeated
# libraries from the list, which would break the order that static archives
# need, so the linker gets the whole list as one group and searches it again
# until nothing more is resolved.
set_property(TARGET PkgConfig::SDL PROPERTY INTERFACE_LINK_LIBRARIES
             -Wl,--start-group ${SDL_STATIC_LDFLAGS} -Wl,--end-group)
