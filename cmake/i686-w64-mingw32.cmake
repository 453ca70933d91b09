# Cross build for 32-bit Windows with Debian's mingw-w64 compilers (the posix-thread variants, so
# std::thread, std::mutex and thread_local work). Programs run under Wine.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ROROVIDU_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ROROVIDU_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ROROVIDU_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ROROVIDU_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${ROROVIDU_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ROROVIDU_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${ROROVIDU_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The GCC, C++ and thread runtimes go into every binary, so the outputs need nothing beside
# them but the system's DLLs and each other.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
