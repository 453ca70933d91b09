# Writes the man page with help2man: the general help makes its body, and each command's own
# help becomes a section of its own, so the page holds every option the program takes.
foreach(command encode settings info unwrap)
  execute_process(COMMAND ${PROGRAM} help ${command} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "'rorovidu help ${command}' failed: ${status}")
  endif()
  string(TOUPPER ${command} title)
  # roff reads a backslash as an escape, and a line starting with a dot or a quote as a request;
  # a bare '-' may print as a hyphen, which a pasted option would not match.
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" text "${text}")
  string(APPEND sections "[${title} COMMAND]\n.nf\n${text}.fi\n\n")
endforeach()
file(WRITE ${INCLUDE} "${sections}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section 1
          --name "encode audio files to Ogg Vorbis with the RoRovidu encoder module"
          --include ${INCLUDE} --output ${OUTPUT} ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed: ${status}")
endif()
