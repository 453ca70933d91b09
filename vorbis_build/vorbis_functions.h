// Every function libvorbis and libvorbisenc export to their users, as
// X(return type, name, (parameters), (arguments)). The parameter lists must match the library's
// headers: each entry defines a function of that name, which a different list would not compile.
// vorbis_window is in no public header, but Debian's libvorbisfile calls it.
#pragma once

// Calls the caller's macro X once per entry, so one list can generate declarations, pointers or
// forwarding functions that stay in step. Parameters and arguments are parenthesised so that their
// commas don't split X's four arguments: a body of "type name params { return f args; }" turns the
// second entry with two parameters into "void vorbis_comment_add(vorbis_comment * vc, const char*
// comment) { return f(vc, comment); }", and C++ accepts that return when f returns void. Nothing
// separates entries, so X supplies its own semicolons or braces. Expansion needs the vorbis and
// ogg types declared first. Keep arguments in parameter order: swapping channels and rate, both
// long, would still compile.
#define ROROVIDU_VORBIS_FUNCTIONS(X)                                                               \
  X(void, vorbis_info_init, (vorbis_info * vi), (vi))                                              \
  X(void, vorbis_info_clear, (vorbis_info * vi), (vi))                                             \
  X(int, vorbis_info_blocksize, (vorbis_info * vi, int zo), (vi, zo))                              \
  X(void, vorbis_comment_init, (vorbis_comment * vc), (vc))                                        \
  X(void, vorbis_comment_add, (vorbis_comment * vc, const char* comment), (vc, comment))           \
  X(void, vorbis_comment_add_tag, (vorbis_comment * vc, const char* tag, const char* contents),    \
    (vc, tag, contents))                                                                           \
  X(char*, vorbis_comment_query, (vorbis_comment * vc, const char* tag, int count),                \
    (vc, tag, count))                                                                              \
  X(int, vorbis_comment_query_count, (vorbis_comment * vc, const char* tag), (vc, tag))            \
  X(void, vorbis_comment_clear, (vorbis_comment * vc), (vc))                                       \
  X(int, vorbis_block_init, (vorbis_dsp_state * v, vorbis_block * vb), (v, vb))                    \
  X(int, vorbis_block_clear, (vorbis_block * vb), (vb))                                            \
  X(void, vorbis_dsp_clear, (vorbis_dsp_state * v), (v))                                           \
  X(double, vorbis_granule_time, (vorbis_dsp_state * v, ogg_int64_t granulepos), (v, granulepos))  \
  X(const char*, vorbis_version_string, (void), ())                                                \
  X(int, vorbis_analysis_init, (vorbis_dsp_state * v, vorbis_info * vi), (v, vi))                  \
  X(int, vorbis_commentheader_out, (vorbis_comment * vc, ogg_packet * op), (vc, op))               \
  X(int, vorbis_analysis_headerout,                                                                \
    (vorbis_dsp_state * v, vorbis_comment * vc, ogg_packet * op, ogg_packet * op_comm,             \
     ogg_packet * op_code),                                                                        \
    (v, vc, op, op_comm, op_code))                                                                 \
  X(float**, vorbis_analysis_buffer, (vorbis_dsp_state * v, int vals), (v, vals))                  \
  X(int, vorbis_analysis_wrote, (vorbis_dsp_state * v, int vals), (v, vals))                       \
  X(int, vorbis_analysis_blockout, (vorbis_dsp_state * v, vorbis_block * vb), (v, vb))             \
  X(int, vorbis_analysis, (vorbis_block * vb, ogg_packet * op), (vb, op))                          \
  X(int, vorbis_bitrate_addblock, (vorbis_block * vb), (vb))                                       \
  X(int, vorbis_bitrate_flushpacket, (vorbis_dsp_state * vd, ogg_packet * op), (vd, op))           \
  X(int, vorbis_synthesis_idheader, (ogg_packet * op), (op))                                       \
  X(int, vorbis_synthesis_headerin, (vorbis_info * vi, vorbis_comment * vc, ogg_packet * op),      \
    (vi, vc, op))                                                                                  \
  X(int, vorbis_synthesis_init, (vorbis_dsp_state * v, vorbis_info * vi), (v, vi))                 \
  X(int, vorbis_synthesis_restart, (vorbis_dsp_state * v), (v))                                    \
  X(int, vorbis_synthesis, (vorbis_block * vb, ogg_packet * op), (vb, op))                         \
  X(int, vorbis_synthesis_trackonly, (vorbis_block * vb, ogg_packet * op), (vb, op))               \
  X(int, vorbis_synthesis_blockin, (vorbis_dsp_state * v, vorbis_block * vb), (v, vb))             \
  X(int, vorbis_synthesis_pcmout, (vorbis_dsp_state * v, float*** pcm), (v, pcm))                  \
  X(int, vorbis_synthesis_lapout, (vorbis_dsp_state * v, float*** pcm), (v, pcm))                  \
  X(int, vorbis_synthesis_read, (vorbis_dsp_state * v, int samples), (v, samples))                 \
  X(long, vorbis_packet_blocksize, (vorbis_info * vi, ogg_packet * op), (vi, op))                  \
  X(int, vorbis_synthesis_halfrate, (vorbis_info * v, int flag), (v, flag))                        \
  X(int, vorbis_synthesis_halfrate_p, (vorbis_info * v), (v))                                      \
  X(const float*, vorbis_window, (vorbis_dsp_state * v, int W), (v, W))                            \
  X(int, vorbis_encode_init,                                                                       \
    (vorbis_info * vi, long channels, long rate, long max_bitrate, long nominal_bitrate,           \
     long min_bitrate),                                                                            \
    (vi, channels, rate, max_bitrate, nominal_bitrate, min_bitrate))                               \
  X(int, vorbis_encode_setup_managed,                                                              \
    (vorbis_info * vi, long channels, long rate, long max_bitrate, long nominal_bitrate,           \
     long min_bitrate),                                                                            \
    (vi, channels, rate, max_bitrate, nominal_bitrate, min_bitrate))                               \
  X(int, vorbis_encode_setup_vbr, (vorbis_info * vi, long channels, long rate, float quality),     \
    (vi, channels, rate, quality))                                                                 \
  X(int, vorbis_encode_init_vbr, (vorbis_info * vi, long channels, long rate, float base_quality), \
    (vi, channels, rate, base_quality))                                                            \
  X(int, vorbis_encode_setup_init, (vorbis_info * vi), (vi))                                       \
  X(int, vorbis_encode_ctl, (vorbis_info * vi, int number, void* arg), (vi, number, arg))
