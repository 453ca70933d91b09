# The Windows release archive: `cmake --build build-windows --target package` makes
# rorovidu-VERSION-win32.zip with the four files, their readme and every licence the files carry.
# The split-off debug information (FILE.debug, cmake/RoroviduDebugInfo.cmake) stays in the build
# tree: it is for reading a crash, not for users.

set(ROROVIDU_PACKAGE_FILES $<TARGET_FILE:RoRovidu> $<TARGET_FILE:RKLibCore> $<TARGET_FILE:RKAFLib>
    $<TARGET_FILE:rorovidu>)
install(FILES ${ROROVIDU_PACKAGE_FILES} DESTINATION .)

# The licences of the libraries linked into the files, from the sources they were built from:
# the Debian source packages in the Vorbis cache, and the mingw-w64 package's copyright file for
# its thread runtime and start-up code.
function(rorovidu_package_licence library)
  file(STRINGS ${ROROVIDU_VORBIS_PREFIX}/lib/pkgconfig/${library}.pc version REGEX "^Version:")
  string(REGEX REPLACE "^Version: *" "" version "${version}")
  file(GLOB copying ${ROROVIDU_VORBIS_CACHE}/src/lib${library}-${version}-*/COPYING
       ${ROROVIDU_VORBIS_CACHE}/src/lib${library}-${version}/COPYING)
  if(NOT copying)
    message(FATAL_ERROR "No COPYING of lib${library} ${version} under ${ROROVIDU_VORBIS_CACHE}/src")
  endif()
  # Of several Debian revisions of one version the latest, whose text is the newest.
  list(SORT copying COMPARE NATURAL)
  list(GET copying -1 latest)
  install(FILES ${latest} DESTINATION . RENAME COPYING-lib${library}.txt)
endfunction()
rorovidu_package_licence(ogg)
rorovidu_package_licence(vorbis)
set(ROROVIDU_MINGW_COPYRIGHT /usr/share/doc/mingw-w64-${CMAKE_SYSTEM_PROCESSOR}-dev/copyright
    CACHE FILEPATH "The copyright file of the mingw-w64 runtime the files link statically")
if(NOT EXISTS ${ROROVIDU_MINGW_COPYRIGHT})
  message(FATAL_ERROR "No ${ROROVIDU_MINGW_COPYRIGHT}: set ROROVIDU_MINGW_COPYRIGHT")
endif()
install(FILES ${ROROVIDU_MINGW_COPYRIGHT} DESTINATION . RENAME COPYING-mingw-w64.txt)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

# The readme says which C++ ABI the classes speak: a host can use the module only in its own.
if(ROROVIDU_CLASS_ABI_MSVC)
  set(ROROVIDU_PACKAGE_ABI_JA "Microsoft のコンパイラーと同じ (MSVC)")
  set(ROROVIDU_PACKAGE_ABI_EN "that of Microsoft's compiler (MSVC)")
else()
  set(ROROVIDU_PACKAGE_ABI_JA "GCC と同じ (GNU)。Microsoft のコンパイラーで作られたプレイヤーでは使えません")
  set(ROROVIDU_PACKAGE_ABI_EN "GCC's (GNU); a player built with Microsoft's compiler cannot use it")
endif()
# Windows' own editors read it best with CRLF line ends and the byte-order mark it starts with.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/readme.txt.in
               ${PROJECT_BINARY_DIR}/packaging/readme.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/packaging/readme.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME rorovidu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME rorovidu-${PROJECT_VERSION}-win32)
# One folder of that name inside the archive, so that unpacking makes no mess.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
include(CPack)
