# Which libvorbis and libogg the module encodes with.
#   system: Debian's shared libraries, found through pkg-config (what a distribution packager wants).
#   tuned:  the same versions built from Debian's source packages, static, with flags picked by
#           measurement (bench/vorbis-flags), cached in the build tree by scripts/build-vorbis-libs.sh.
# Both give the target rorovidu::vorbis (vorbisenc, vorbis and ogg).
set(ROROVIDU_VORBIS "tuned" CACHE STRING "Vorbis libraries: system or tuned")
set_property(CACHE ROROVIDU_VORBIS PROPERTY STRINGS system tuned)
# Flags for the tuned build; the processor flags a target needs are added to them.
set(ROROVIDU_VORBIS_FLAGS "-O3 -ffast-math -fsigned-char" CACHE STRING
    "Compiler flags of the tuned libvorbis and libogg")
# One copy for the build machine's processor; the result runs only on processors like it.
option(ROROVIDU_VORBIS_MARCH_NATIVE "Build the tuned libraries with -march=native" OFF)
# On x86 (64-bit, and 32-bit Windows), libvorbis a second time for x86-64-v3 (AVX2, FMA; most
# processors since 2015), picked when the program starts on a processor that has those
# instructions; every other one runs the baseline copy. Not with -march=native, which is one
# processor's code already.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$"
   AND CMAKE_C_COMPILER_ID MATCHES "GNU|Clang")
  set(_rorovidu_v3_default ON)
else()
  set(_rorovidu_v3_default OFF)
endif()
option(ROROVIDU_VORBIS_X86_64_V3
       "Also build the tuned libraries for x86-64-v3 and choose between the two at run time"
       ${_rorovidu_v3_default})
set(ROROVIDU_VORBIS_CACHE "${PROJECT_BINARY_DIR}/vorbis-libs" CACHE PATH
    "Where the tuned libraries and their sources are kept")

set(_rorovidu_vorbis_builder "${CMAKE_CURRENT_LIST_DIR}/../scripts/build-vorbis-libs.sh")

# The host triplet the builder configures for: native here, the compiler's own when crossing.
function(rorovidu_vorbis_host out)
  if(NOT CMAKE_CROSSCOMPILING)
    set(${out} native PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${CMAKE_C_COMPILER} -dumpmachine OUTPUT_VARIABLE triplet
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} ${triplet} PARENT_SCOPE)
endfunction()

# The flags the default tuned build uses on this target.
function(rorovidu_vorbis_target_flags out)
  set(flags "${ROROVIDU_VORBIS_FLAGS}")
  rorovidu_vorbis_host(host)
  # Without these, 32-bit x86 does its floating point on the x87 stack, which is much slower.
  if(host MATCHES "^i[3-6]86-")
    string(APPEND flags " -msse2 -mfpmath=sse")
  endif()
  if(ROROVIDU_VORBIS_MARCH_NATIVE)
    string(APPEND flags " -march=native")
  endif()
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

# Builds (or finds in the cache) the libraries for FLAGS and returns their prefix. A third
# argument is put before the global names of the libvorbis archives.
function(rorovidu_vorbis_prefix out flags)
  rorovidu_vorbis_host(host)
  set(renaming "")
  if(ARGC GREATER 2)
    set(renaming --symbol-prefix ${ARGV2})
  endif()
  message(STATUS "Tuned libvorbis for ${host}: ${flags} ${ARGV2}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env CC=${CMAKE_C_COMPILER}
            bash ${_rorovidu_vorbis_builder} --cache ${ROROVIDU_VORBIS_CACHE} --host ${host}
            --flags "${flags}" ${renaming}
    OUTPUT_VARIABLE output RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Building the tuned libvorbis failed (${result})")
  endif()
  string(STRIP "${output}" output)
  string(REGEX REPLACE ".*\n" "" prefix "${output}")
  set(${out} "${prefix}" PARENT_SCOPE)
endfunction()

# Makes NAME an interface target linking the static vorbisenc, vorbis and ogg under PREFIX,
# built with FLAGS.
function(rorovidu_vorbis_static_target name prefix flags)
  add_library(${name} INTERFACE)
  target_include_directories(${name} SYSTEM INTERFACE ${prefix}/include)
  target_link_libraries(${name} INTERFACE ${prefix}/lib/libvorbisenc.a ${prefix}/lib/libvorbis.a
                        ${prefix}/lib/libogg.a m)
  # Link-time optimisation happens at the final link, and instrumented objects need the
  # profiling runtime there, so those flags travel to whatever links the libraries.
  separate_arguments(flag_list UNIX_COMMAND "${flags}")
  foreach(flag ${flag_list})
    if(flag MATCHES "^-f(no-)?lto|^-fprofile-generate|^-fprofile-update")
      target_link_options(${name} INTERFACE ${flag})
    endif()
  endforeach()
endfunction()

# rorovidu_vorbis_build (vorbis_build/) says which build this is; with two copies of libvorbis
# it is also the set of public functions that forward to the copy the processor runs best.
set(ROROVIDU_VORBIS_DISPATCH OFF)
if(ROROVIDU_VORBIS STREQUAL "system")
  pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
  set(ROROVIDU_VORBIS_BUILD_TEXT "the system's shared build")
  add_library(rorovidu_vorbis INTERFACE)
  target_link_libraries(rorovidu_vorbis INTERFACE rorovidu_vorbis_build PkgConfig::VORBIS)
elseif(ROROVIDU_VORBIS STREQUAL "tuned")
  rorovidu_vorbis_target_flags(_rorovidu_vorbis_flags)
  if(ROROVIDU_VORBIS_X86_64_V3 AND NOT ROROVIDU_VORBIS_MARCH_NATIVE)
    # Renamed archives cannot hold link-time-optimisation objects, and two copies would share
    # one profile's file names: such flag sets are measured with one copy.
    if(_rorovidu_vorbis_flags MATCHES "-flto|-fprofile-")
      message(FATAL_ERROR "ROROVIDU_VORBIS_FLAGS '${_rorovidu_vorbis_flags}' need one copy of the "
                          "libraries: -DROROVIDU_VORBIS_X86_64_V3=OFF")
    endif()
    set(ROROVIDU_VORBIS_DISPATCH ON)
    rorovidu_vorbis_prefix(ROROVIDU_VORBIS_PREFIX "${_rorovidu_vorbis_flags}"
                           rorovidu_vorbis_base_)
    rorovidu_vorbis_prefix(_rorovidu_vorbis_v3_prefix "${_rorovidu_vorbis_flags} -march=x86-64-v3"
                           rorovidu_vorbis_v3_)
    add_library(rorovidu_vorbis INTERFACE)
    target_include_directories(rorovidu_vorbis SYSTEM INTERFACE ${ROROVIDU_VORBIS_PREFIX}/include)
    target_link_libraries(rorovidu_vorbis INTERFACE rorovidu_vorbis_build)
    # After the forwarding functions, which name both copies; one libogg serves them both.
    set(ROROVIDU_VORBIS_ARCHIVES
        ${ROROVIDU_VORBIS_PREFIX}/lib/libvorbisenc.a ${_rorovidu_vorbis_v3_prefix}/lib/libvorbisenc.a
        ${ROROVIDU_VORBIS_PREFIX}/lib/libvorbis.a ${_rorovidu_vorbis_v3_prefix}/lib/libvorbis.a
        ${ROROVIDU_VORBIS_PREFIX}/lib/libogg.a m)
  else()
    rorovidu_vorbis_prefix(ROROVIDU_VORBIS_PREFIX "${_rorovidu_vorbis_flags}")
    rorovidu_vorbis_static_target(rorovidu_vorbis ${ROROVIDU_VORBIS_PREFIX} "${_rorovidu_vorbis_flags}")
    target_link_libraries(rorovidu_vorbis INTERFACE rorovidu_vorbis_build)
    if(ROROVIDU_VORBIS_MARCH_NATIVE)
      set(ROROVIDU_VORBIS_BUILD_TEXT "static tuned build for this machine's processor")
    else()
      set(ROROVIDU_VORBIS_BUILD_TEXT "static tuned build")
    endif()
  endif()
else()
  message(FATAL_ERROR "ROROVIDU_VORBIS is '${ROROVIDU_VORBIS}': use system or tuned")
endif()
add_library(rorovidu::vorbis ALIAS rorovidu_vorbis)
