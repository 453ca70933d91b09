# The Windows files ship without their debug information, which is three quarters of the
# program's size; it stays beside each file as FILE.debug, which the file names in its
# .gnu_debuglink section (with a checksum), so that gdb, or winedbg given the folder, still reads
# a crash of the shipped file in full. Elsewhere nothing is split: a distribution package strips
# and splits as its own rules say.

# Splits the debug information out of each target's file, right after the target is linked.
# Called in the folder that makes the target.
function(rorovidu_split_debug_info)
  if(NOT WIN32)
    return()
  endif()
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "objcopy is needed to split the debug information off the Windows files")
  endif()
  foreach(target ${ARGN})
    # objcopy records the debug file's name only and reads it from the working folder.
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}>
              $<TARGET_FILE_NAME:${target}>.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
              $<TARGET_FILE_NAME:${target}>
      WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
      COMMENT "Keeping the debug information of ${target} beside it"
      VERBATIM)
  endforeach()
endfunction()
