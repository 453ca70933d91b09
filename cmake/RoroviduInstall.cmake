# What 'cmake --install' puts where: the program in bin/, the module and every library the
# program and the module load in one private folder under lib/, a man page and a bash
# completion. Paths between them are relative ($ORIGIN), so an installed tree may be moved.
include(GNUInstallDirs)

set(ROROVIDU_LIBRARY_DIR ${CMAKE_INSTALL_LIBDIR}/rorovidu)
# The program looks for the module beside itself first (the build tree), then here.
file(RELATIVE_PATH module_from_program /${CMAKE_INSTALL_BINDIR} /${ROROVIDU_LIBRARY_DIR})
target_compile_definitions(rorovidu_player_system PRIVATE
                           ROROVIDU_MODULE_FROM_PROGRAM="${module_from_program}")

set(shipped_libraries RoRovidu RKLibCore RKAFLib vssuser vssuser_gtk)
set_target_properties(rorovidu PROPERTIES INSTALL_RPATH "$ORIGIN/${module_from_program}")
set_target_properties(${shipped_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS rorovidu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${shipped_libraries} LIBRARY DESTINATION ${ROROVIDU_LIBRARY_DIR})

install(FILES ${PROJECT_SOURCE_DIR}/host/player/install/rorovidu-completion.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME rorovidu)

# The man page is the program's own help, so it cannot say other than the program does.
find_program(HELP2MAN help2man REQUIRED)
set(man_page ${PROJECT_BINARY_DIR}/man/rorovidu.1)
add_custom_command(
  OUTPUT ${man_page}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:rorovidu> -DHELP2MAN=${HELP2MAN}
          -DINCLUDE=${PROJECT_BINARY_DIR}/man/commands.h2m -DOUTPUT=${man_page}
          -P ${PROJECT_SOURCE_DIR}/host/player/install/make_man_page.cmake
  DEPENDS rorovidu ${PROJECT_SOURCE_DIR}/host/player/install/make_man_page.cmake
  COMMENT "Writing the man page from rorovidu --help"
  VERBATIM)
add_custom_target(rorovidu_man_page ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

include(RoroviduPackage)
