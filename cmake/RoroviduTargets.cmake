# A module folder is one static library of all its .cpp files, so new files need no list edit.
function(rorovidu_folder_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC vss::boundary rorovidu_module_includes ${ARG_LINKS}
                          PRIVATE rorovidu_warnings)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE vss::boundary rorovidu_module_includes ${ARG_LINKS})
  endif()
  add_library(rorovidu::${name} ALIAS ${name})
endfunction()
