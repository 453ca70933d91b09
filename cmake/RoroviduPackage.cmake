# The Debian package, made by 'cpack -G DEB' in a tree that links the system's libvorbis and
# libogg (ROROVIDU_VORBIS=system, the system preset), as Debian's policy wants shared system
# libraries. Everything installed goes in: the program, the module and its libraries under
# /usr/lib/rorovidu/, the man page, the bash completion, and the copyright and changelog files.
# The package's dependencies are read from the binaries by dpkg-shlibdeps.
set(ROROVIDU_PACKAGE_MAINTAINER "The RoRovidu developers <maintainers@rorovidu.example>" CACHE STRING
    "The Maintainer field of the Debian package")

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/rorovidu)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${doc_dir})
# What lintian reports that is so by design, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME rorovidu)
# Debian keeps a package's changelog compressed, and byte-for-byte the same from build to build
# (gzip -n leaves out the name and time).
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
               ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9nf -k ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(rorovidu_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${doc_dir})

# Everything the package holds, for a tree that builds no more than it packages (the system
# preset's install does not build the whole tree first).
add_custom_target(rorovidu_package_contents)
add_dependencies(rorovidu_package_contents rorovidu ${shipped_libraries} rorovidu_man_page
                 rorovidu_changelog)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rorovidu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ROROVIDU_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ogg Vorbis encoder module for a host audio player, with a command-line host")
# The summary is the synopsis; cpack indents these lines as the extended description.
set(CPACK_PACKAGE_DESCRIPTION
    "RoRovidu.vss is an encoder plug-in module that turns PCM audio into plain Ogg
Vorbis files or Ogg Vorbis streams wrapped in RIFF WAVE files. The rorovidu
program loads the module as its host player does and encodes WAV, FLAC, AIFF
and other files from the command line, shows and edits the module's settings,
and tells what an Ogg or RIFF-wrapped file holds.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libsoxr is opened only when an input is resampled, so no binary names it for dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsoxr0")
set(CPACK_STRIP_FILES ON)
# Directories the package shares with the system belong to base-files: only its own are listed.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/RoroviduPackageStage.cmake)
set(CPACK_ROROVIDU_VORBIS ${ROROVIDU_VORBIS})
include(CPack)
