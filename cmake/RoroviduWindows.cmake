# What the 32-bit Windows build needs beyond the toolchain and the Vorbis libraries: GoogleTest
# built from Debian's sources, and Wine to run what it builds.

# The module's dialog resource is compiled with windres.
enable_language(RC)

# Each image's header names the oldest Windows the files load on together: XP (5.1), whose
# functions the thread library linked into the module, the core library and the program imports.
# GNU ld's own 4.0 promises Windows NT 4 and 2000, which cannot load them; lld's 6.0 makes XP
# refuse them.
add_link_options(LINKER:--major-os-version,5 LINKER:--minor-os-version,1
                 LINKER:--major-subsystem-version,5 LINKER:--minor-subsystem-version,1)

# Every program the build or ctest runs goes through Wine, in a prefix of this build tree.
set(ROROVIDU_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
# Test programs live outside bin/, so the DLLs there are found through Wine's search path.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPATH=${PROJECT_BINARY_DIR}/bin
    ${PROJECT_SOURCE_DIR}/scripts/windows-run.sh ${ROROVIDU_WINE_PREFIX})

# VorbisLibraries has built libogg and libvorbis for this target from Debian's sources; the
# decoder the tests read back with comes from the same build. Debian has no Windows libraries to
# link instead.
if(NOT ROROVIDU_VORBIS STREQUAL "tuned" OR NOT ROROVIDU_VORBIS_PREFIX)
  message(FATAL_ERROR "The Windows build links the Vorbis libraries it builds: ROROVIDU_VORBIS=tuned")
endif()
add_library(PkgConfig::VORBISFILE INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::VORBISFILE PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${ROROVIDU_VORBIS_PREFIX}/include
  INTERFACE_LINK_LIBRARIES "${ROROVIDU_VORBIS_PREFIX}/lib/libvorbisfile.a;rorovidu::vorbis")

if(BUILD_TESTING)
  set(ROROVIDU_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (libgtest-dev)")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ROROVIDU_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
