# A module folder is one static library of the sources it lists. Headers under the folder's
# include/ are what other folders may include ("settings/encoder_cfg.h"); headers beside the
# sources are the folder's own and are included by bare name. Tests of a folder's internals link
# rorovidu::<name>_internals, which adds the folder itself.
function(rorovidu_folder_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC vss::boundary ${ARG_LINKS}
                        PRIVATE rorovidu_warnings)
  add_library(rorovidu::${name} ALIAS ${name})

  add_library(${name}_internals INTERFACE)
  target_include_directories(${name}_internals INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_internals INTERFACE ${name})
  add_library(rorovidu::${name}_internals ALIAS ${name}_internals)
endfunction()
