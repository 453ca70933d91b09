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
# What the help has no room for: where the program keeps and looks for things, what in its
# environment changes what it does, a few whole commands, and every exit status.
string(APPEND sections [=[
[FILES]
.TP
.I $XDG_CONFIG_HOME/rorovidu/Encoder.cfg
The settings file: the eight settings the encoder module reads, written by the settings dialog.
Without \fBXDG_CONFIG_HOME\fR it is \fI~/.config/rorovidu/Encoder.cfg\fR;
\fB\-\-config\-dir\fR \fIDIR\fR or \fBROROVIDU_CONFIG_DIR\fR name another folder.
Options of \fBencode\fR change the settings for one run only; the file stays as it is.
.TP
.I PREFIX/lib/rorovidu/
The encoder module RoRovidu.vss and the libraries it stands on, found from the program's own place.

[ENVIRONMENT]
.TP
.B ROROVIDU_CONFIG_DIR
The settings folder, in place of \fI$XDG_CONFIG_HOME/rorovidu\fR; \fB\-\-config\-dir\fR overrides it.
.TP
.B XDG_CONFIG_HOME
Where the settings folder \fIrorovidu\fR is, when it is an absolute path.
.TP
.B ROROVIDU_VORBIS_CPU
\fBbaseline\fR makes libvorbis run the code built for every processor, whose streams are the
same on every machine; \fBx86\-64\-v3\fR asks for the AVX2 and FMA code, taken only where the
processor has it. Unset, the program picks by the processor; \fBrorovidu \-\-version\fR says
which runs.
.TP
.B TMPDIR
Where a pipe read by the decoding library is kept as it is read, and where an output written to
standard output is encoded first when fields are added or \fB\-s\fR is given (\fI/tmp\fR when
unset).
.TP
.B LANG, LC_ALL, LC_CTYPE
The character set of the command line's texts, of file names, and of WAV INFO texts that are not
UTF\-8 (unless \fB\-\-input\-charset\fR says otherwise).

[EXAMPLES]
.nf
Encode two files beside themselves in quality mode:
    rorovidu encode \-q 0.50 song.flac live.wav
Encode a folder into another, made if missing, four files at once:
    rorovidu encode \-j 4 \-o ogg/ music/*.flac
Name outputs after the texts given, as oggenc does:
    rorovidu encode \-a Artist \-l Album \-N 1 \-t Title \-n "%a/%l/%n %t.ogg" track1.wav
Encode from a pipe to a pipe:
    sox in.aiff \-t wav \- | rorovidu encode \-o \- \- | oggdec \-o out.wav \-
Headerless PCM, big\-endian 24\-bit mono at 48 kHz:
    rorovidu encode \-r \-B 24 \-C 1 \-R 48000 \-\-raw\-endianness 1 \-o out.ogg in.pcm
Describe a file, and take the stream out of a RIFF\-wrapped one:
    rorovidu info out.ogg
    rorovidu unwrap wrapped.wav plain.ogg
.fi

[EXIT STATUS]
.TP
.B 0
Everything worked; warnings (a cut input, a note on the settings) do not change it.
.TP
.B 1
A file failed: it could not be read, encoded or written, or \fBinfo\fR found damage or no Vorbis
stream first. The other files of a batch are still encoded.
.TP
.B 2
The command line was wrong; nothing was done.
.TP
.B 130, 143, 129, 131
Ctrl\-C (SIGINT), SIGTERM, SIGHUP or SIGQUIT stopped the program (128 plus the signal's number);
what was being encoded left no file, and existing files are as they were.
]=])
file(WRITE ${INCLUDE} "${sections}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section 1
          --name "encode audio files to Ogg Vorbis with the RoRovidu encoder module"
          --include ${INCLUDE} --output ${OUTPUT} ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed: ${status}")
endif()
