# What the 32-bit Windows build needs beyond the toolchain: libogg and libvorbis built for it from
# Debian's sources, GoogleTest built from Debian's sources, and Wine to run what it builds.

# The module's dialog resource is compiled with windres.
enable_language(RC)

# Every program the build or ctest runs goes through Wine, in a prefix of this build tree.
set(ROROVIDU_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/windows-run.sh
    ${ROROVIDU_WINE_PREFIX})

# Static libraries, built once per build tree and kept for as long as the source package versions
# stay the same.
set(ROROVIDU_VORBIS_PREFIX ${PROJECT_BINARY_DIR}/vorbis-libs CACHE PATH
    "Where the Windows builds of libogg and libvorbis are installed")
if(NOT EXISTS ${ROROVIDU_VORBIS_PREFIX}/lib/libvorbisenc.a)
  message(FATAL_ERROR "libogg and libvorbis for Windows are missing in ${ROROVIDU_VORBIS_PREFIX}")
endif()

# The same target names as the Linux build's pkg-config targets, so no folder's CMake file has to
# know which target it is built for.
function(rorovidu_static_libraries name)
  list(TRANSFORM ARGN PREPEND ${ROROVIDU_VORBIS_PREFIX}/lib/lib)
  list(TRANSFORM ARGN APPEND .a)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${ROROVIDU_VORBIS_PREFIX}/include
    INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
rorovidu_static_libraries(PkgConfig::VORBIS vorbisenc vorbis ogg)
rorovidu_static_libraries(PkgConfig::VORBISFILE vorbisfile vorbis ogg)

if(BUILD_TESTING)
  set(ROROVIDU_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (libgtest-dev)")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ROROVIDU_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(library gtest gtest_main gmock gmock_main)
    add_library(GTest::${library} ALIAS ${library})
  endforeach()
endif()
