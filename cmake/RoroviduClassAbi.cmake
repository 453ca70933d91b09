# The C++ ABI of the classes at the host boundary on Windows. Hosts of this kind are built with
# Microsoft's compiler, so by design the classes (Class_VCOM, Class_VSSEncoder,
# Class_RORoviduEnc) and the host program's calls into them speak that ABI: clang in its MSVC
# mode compiles those few files, freestanding, and everything behind them stays with the mingw
# compilers and their C++ library, reached through C functions. `gnu` builds it all with mingw
# g++ (GCC's ABI), as an older build did.
set(ROROVIDU_WINDOWS_ABI msvc CACHE STRING "C++ ABI of the Windows build's classes: msvc or gnu")
set_property(CACHE ROROVIDU_WINDOWS_ABI PROPERTY STRINGS msvc gnu)
if(NOT ROROVIDU_WINDOWS_ABI MATCHES "^(msvc|gnu)$")
  message(FATAL_ERROR "ROROVIDU_WINDOWS_ABI is msvc or gnu, not ${ROROVIDU_WINDOWS_ABI}")
endif()

set(ROROVIDU_CLASS_ABI_MSVC OFF)
if(WIN32 AND ROROVIDU_WINDOWS_ABI STREQUAL "msvc")
  set(ROROVIDU_CLASS_ABI_MSVC ON)
  # Both compilers' code learns which ABI the classes speak (the module's C exports differ).
  add_compile_definitions(ROROVIDU_WINDOWS_ABI_MSVC=1)
  find_program(ROROVIDU_MSVC_CLANG NAMES clang++-14 clang++ REQUIRED)
  find_program(ROROVIDU_LLD NAMES ld.lld-14 ld.lld REQUIRED)
  # Freestanding: clang's own <stdint.h> and <stddef.h>, no C or C++ library, no exceptions, no
  # run-time type information, no guarded statics (each would need Microsoft's runtime).
  set(ROROVIDU_MSVC_FLAGS --target=i686-pc-windows-msvc -ffreestanding -nostdlibinc
      -fms-extensions -fno-exceptions -fno-rtti -fno-threadsafe-statics -std=c++20 -O2 -g
      -Wall -Wextra -Wshadow $<$<BOOL:${ROROVIDU_WERROR}>:-Werror>)
  # GNU ld reads neither the export directives of MSVC-mode objects nor their decorated names;
  # every link goes to lld in its MinGW mode, with the arguments g++ would give GNU ld.
  set(CMAKE_C_LINKER_LAUNCHER ${PROJECT_SOURCE_DIR}/scripts/mingw-lld-link.sh ${ROROVIDU_LLD})
  set(CMAKE_CXX_LINKER_LAUNCHER ${PROJECT_SOURCE_DIR}/scripts/mingw-lld-link.sh ${ROROVIDU_LLD})
endif()

# Sources of `target` that hold boundary classes or call their members. In the MSVC ABI each
# becomes an object of clang for i686-pc-windows-msvc, with the target's include folders and
# definitions but no C or C++ library beyond clang's own <stdint.h> and <stddef.h>.
function(rorovidu_class_sources target)
  if(NOT ROROVIDU_CLASS_ABI_MSVC)
    target_sources(${target} PRIVATE ${ARGN})
    return()
  endif()
  set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
  set(defines "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
  foreach(source ${ARGN})
    get_filename_component(name ${source} NAME_WE)
    get_filename_component(path ${source} ABSOLUTE)
    set(object ${CMAKE_CURRENT_BINARY_DIR}/msvc-abi/${target}/${name}.obj)
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/msvc-abi/${target})
    add_custom_command(OUTPUT ${object}
      COMMAND ${ROROVIDU_MSVC_CLANG} ${ROROVIDU_MSVC_FLAGS}
              "$<$<BOOL:${includes}>:-I$<JOIN:${includes},;-I>>"
              "$<$<BOOL:${defines}>:-D$<JOIN:${defines},;-D>>"
              -MD -MF ${object}.d -c ${path} -o ${object}
      DEPENDS ${path}
      DEPFILE ${object}.d
      COMMAND_EXPAND_LISTS
      COMMENT "Compiling ${name}.cpp in the MSVC C++ ABI"
      VERBATIM)
    target_sources(${target} PRIVATE ${object})
  endforeach()
endfunction()
