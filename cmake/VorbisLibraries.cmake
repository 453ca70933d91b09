# Which libvorbis and libogg the module encodes with.
#   system: Debian's shared libraries, found through pkg-config (what a distribution packager wants).
#   tuned:  the same versions built from Debian's source packages, static, with flags picked by
#           measurement (bench/vorbis-flags) and our patches, cached in the build tree by
#           scripts/build-vorbis-libs.sh.
#           Configure fetches nothing: the source packages come from ROROVIDU_VORBIS_SOURCES
#           (where scripts/setup.sh puts them) or from the cache's downloads/.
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
# Our own changes to libvorbis (vorbis_build/patches/), on the tuned build only: the exact set
# leaves every output byte as the unpatched library writes it, the approximate set may change the
# last bits. A list of patch files in ROROVIDU_VORBIS_PATCH_FILES replaces the set, so that the
# benchmarks can measure and check the patches one at a time.
set(ROROVIDU_VORBIS_PATCHES "all" CACHE STRING "Patches on the tuned libvorbis: none, exact or all")
set_property(CACHE ROROVIDU_VORBIS_PATCHES PROPERTY STRINGS none exact all)
set(ROROVIDU_VORBIS_PATCH_FILES "" CACHE STRING
    "Patch files for the tuned libvorbis in place of the ROROVIDU_VORBIS_PATCHES set")
mark_as_advanced(ROROVIDU_VORBIS_PATCH_FILES)
set(_rorovidu_vorbis_patch_root "${CMAKE_CURRENT_LIST_DIR}/../vorbis_build/patches")

set(ROROVIDU_VORBIS_SOURCES "${PROJECT_SOURCE_DIR}/debian-sources" CACHE PATH
    "A folder holding Debian's source packages of libogg and libvorbis (scripts/setup.sh fetches them)")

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

# The patch files of SET (none, exact or all), in the order they apply: the exact ones first. A
# patch added to or removed from a folder configures again.
function(rorovidu_vorbis_patch_files out set)
  if(set STREQUAL "none")
    set(folders "")
  elseif(set STREQUAL "exact")
    set(folders exact)
  elseif(set STREQUAL "all")
    set(folders exact approximate)
  else()
    message(FATAL_ERROR "ROROVIDU_VORBIS_PATCHES is '${set}': use none, exact or all")
  endif()
  set(files "")
  foreach(folder ${folders})
    file(GLOB found CONFIGURE_DEPENDS "${_rorovidu_vorbis_patch_root}/${folder}/*.patch")
    list(SORT found)
    list(APPEND files ${found})
  endforeach()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# The patch files the libraries of this build get.
function(rorovidu_vorbis_configured_patches out)
  if(ROROVIDU_VORBIS_PATCH_FILES)
    set(files "")
    foreach(file ${ROROVIDU_VORBIS_PATCH_FILES})
      get_filename_component(file "${file}" ABSOLUTE)
      list(APPEND files "${file}")
    endforeach()
  else()
    rorovidu_vorbis_patch_files(files "${ROROVIDU_VORBIS_PATCHES}")
  endif()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# Builds (or finds in the cache) the libraries for FLAGS and returns their prefix. SYMBOL_PREFIX
# is put before the global names of the libvorbis archives; PATCHES are applied to its source.
function(rorovidu_vorbis_prefix out flags)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SYMBOL_PREFIX" "PATCHES")
  rorovidu_vorbis_host(host)
  set(renaming "")
  if(arg_SYMBOL_PREFIX)
    set(renaming --symbol-prefix ${arg_SYMBOL_PREFIX})
  endif()
  set(patching "")
  set(patch_names "")
  if(arg_PATCHES)
    set(patching --patches ${arg_PATCHES})
    foreach(file ${arg_PATCHES})
      get_filename_component(name "${file}" NAME_WE)
      list(APPEND patch_names ${name})
    endforeach()
    # The builder keys its cache by their contents; an edited patch must reach it.
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${arg_PATCHES})
  endif()
  list(JOIN patch_names " " patch_names)
  if(NOT patch_names)
    set(patch_names "none")
  endif()
  message(STATUS "Tuned libvorbis for ${host}: ${flags} ${arg_SYMBOL_PREFIX}; patches: ${patch_names}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env CC=${CMAKE_C_COMPILER}
            bash ${_rorovidu_vorbis_builder} --cache ${ROROVIDU_VORBIS_CACHE}
            --sources ${ROROVIDU_VORBIS_SOURCES} --host ${host} --flags "${flags}" ${renaming}
            ${patching}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  # Status 3: a source package or a tool is missing, which a set-up step provides.
  if(result EQUAL 3)
    string(REGEX REPLACE "^.*build-vorbis-libs: " "" reason "${errors}")
    string(STRIP "${reason}" reason)
    # The Windows build has no system libraries to fall back on.
    if(CMAKE_CROSSCOMPILING)
      set(setup "scripts/setup.sh windows")
      set(or_system "")
    else()
      set(setup "scripts/setup.sh")
      set(or_system ", or link the system's libraries with -DROROVIDU_VORBIS=system")
    endif()
    message(FATAL_ERROR
      "The tuned libvorbis cannot be built: ${reason}. Configure fetches and installs nothing: "
      "run ${setup} (it installs the packages and fetches Debian's sources into "
      "${PROJECT_SOURCE_DIR}/debian-sources/), or give a folder holding the source packages with "
      "-DROROVIDU_VORBIS_SOURCES=DIR${or_system}.")
  elseif(NOT result EQUAL 0)
    message(FATAL_ERROR "Building the tuned libvorbis failed (${result}):\n${errors}")
  endif()
  # What the builder said it did (unpacking, patching, building), kept from the capture above.
  string(REGEX MATCHALL "build-vorbis-libs: [^\n]*" said "${errors}")
  foreach(line ${said})
    message(STATUS "${line}")
  endforeach()
  string(STRIP "${output}" output)
  string(REGEX REPLACE ".*\n" "" prefix "${output}")
  set(${out} "${prefix}" PARENT_SCOPE)
endfunction()

# The two copies' libraries with PATCHES: PREFIX_OUT is the baseline copy's prefix (with the
# headers), ARCHIVES_OUT what links them, after the forwarding functions, which name both copies;
# one libogg serves them both.
function(rorovidu_vorbis_two_copies prefix_out archives_out flags)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "PATCHES")
  rorovidu_vorbis_prefix(base "${flags}" SYMBOL_PREFIX rorovidu_vorbis_base_ PATCHES ${arg_PATCHES})
  rorovidu_vorbis_prefix(v3 "${flags} -march=x86-64-v3" SYMBOL_PREFIX rorovidu_vorbis_v3_
                         PATCHES ${arg_PATCHES})
  set(${prefix_out} "${base}" PARENT_SCOPE)
  set(${archives_out} ${base}/lib/libvorbisenc.a ${v3}/lib/libvorbisenc.a ${base}/lib/libvorbis.a
      ${v3}/lib/libvorbis.a ${base}/lib/libogg.a m PARENT_SCOPE)
endfunction()

# Makes NAME an interface target for libvorbis with the patch files PATCHES..., built as this
# build's own libraries are (the same flags, one copy or two), for the checks that compare the
# output of two sets of patches.
function(rorovidu_vorbis_patched_library name)
  if(ROROVIDU_VORBIS_DISPATCH)
    rorovidu_vorbis_two_copies(prefix archives "${_rorovidu_vorbis_flags}" PATCHES ${ARGN})
    rorovidu_vorbis_dispatch_library(${name}_build ${prefix} ${archives})
    add_library(${name} INTERFACE)
    target_include_directories(${name} SYSTEM INTERFACE ${prefix}/include)
    target_link_libraries(${name} INTERFACE ${name}_build)
  else()
    rorovidu_vorbis_prefix(prefix "${_rorovidu_vorbis_flags}" PATCHES ${ARGN})
    rorovidu_vorbis_static_target(${name} ${prefix} "${_rorovidu_vorbis_flags}")
  endif()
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
  rorovidu_vorbis_configured_patches(ROROVIDU_VORBIS_PATCH_LIST)
  if(ROROVIDU_VORBIS_X86_64_V3 AND NOT ROROVIDU_VORBIS_MARCH_NATIVE)
    # Renamed archives cannot hold link-time-optimisation objects, and two copies would share
    # one profile's file names: such flag sets are measured with one copy.
    if(_rorovidu_vorbis_flags MATCHES "-flto|-fprofile-")
      message(FATAL_ERROR "ROROVIDU_VORBIS_FLAGS '${_rorovidu_vorbis_flags}' need one copy of the "
                          "libraries: -DROROVIDU_VORBIS_X86_64_V3=OFF")
    endif()
    set(ROROVIDU_VORBIS_DISPATCH ON)
    rorovidu_vorbis_two_copies(ROROVIDU_VORBIS_PREFIX ROROVIDU_VORBIS_ARCHIVES
                               "${_rorovidu_vorbis_flags}" PATCHES ${ROROVIDU_VORBIS_PATCH_LIST})
    add_library(rorovidu_vorbis INTERFACE)
    target_include_directories(rorovidu_vorbis SYSTEM INTERFACE ${ROROVIDU_VORBIS_PREFIX}/include)
    target_link_libraries(rorovidu_vorbis INTERFACE rorovidu_vorbis_build)
  else()
    rorovidu_vorbis_prefix(ROROVIDU_VORBIS_PREFIX "${_rorovidu_vorbis_flags}"
                           PATCHES ${ROROVIDU_VORBIS_PATCH_LIST})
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
