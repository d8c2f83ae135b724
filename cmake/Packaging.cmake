# `cmake --install` lays out one self-contained folder, ORBITRAK_INSTALL_DIR
# under the prefix: the program, its font with the font's licence, the
# satellite picture and the menu icon. On the device the folder goes into the
# SD card's game folder; the menu lists orbitrak.gpe with orbitrak.png beside it.
# CPack packs the same folder: a zip for the device, a tarball for a desktop.
set(ORBITRAK_INSTALL_DIR orbitrak CACHE STRING "Folder under the install prefix that holds the program")

install(TARGETS orbitrak RUNTIME DESTINATION ${ORBITRAK_INSTALL_DIR})
install(FILES ${ORBITRAK_DATA_FILES} DESTINATION ${ORBITRAK_INSTALL_DIR})

set(CPACK_PACKAGE_NAME orbitrak)
set(CPACK_PACKAGE_VENDOR "Orbitrak")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A pretend satellite receiver for the GP2X")
# The package holds the folder itself, not a folder named after the package.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
if(ORBITRAK_PLATFORM STREQUAL "gp2x")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME orbitrak-${PROJECT_VERSION}-gp2x)
else()
  set(CPACK_GENERATOR TGZ)
  string(TOLOWER ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR} orbitrak_system)
  set(CPACK_PACKAGE_FILE_NAME orbitrak-${PROJECT_VERSION}-${orbitrak_system})
endif()
include(CPack)
