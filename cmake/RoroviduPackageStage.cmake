# Run by cpack on the installed tree before it is packaged (CPACK_PRE_BUILD_SCRIPTS). A package
# for Debian links the system's libvorbis, never a static copy of its own, and keeps its manual
# pages compressed (a plain 'cmake --install' leaves the page as help2man wrote it).
if(NOT CPACK_ROROVIDU_VORBIS STREQUAL "system")
  message(FATAL_ERROR "The Debian package is made from a tree configured with "
                      "-DROROVIDU_VORBIS=system (cmake --preset system), not '${CPACK_ROROVIDU_VORBIS}'")
endif()
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man*/*.[1-9]")
if(NOT pages)
  message(FATAL_ERROR "No manual page in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(page ${pages})
  execute_process(COMMAND gzip -9nf ${page} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
