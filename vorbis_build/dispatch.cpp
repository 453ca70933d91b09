// The program and the module link two copies of libvorbis, compiled from the same source for
// every x86-64 processor and for x86-64-v3, each with its global names prefixed. Every public
// function here forwards to one copy, the same for the whole process, so a stream is encoded
// from start to end by one set of code: the copies share no state and their results differ in
// the last bits, so mixing them within a stream would be wrong even where it happened to work.
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>

#include "code_choice.h"
#include "processor_level.h"
#include "vorbis_build/vorbis_build.h"
#include "vorbis_functions.h"

extern "C" const float* vorbis_window(vorbis_dsp_state* v, int W);

#define ROROVIDU_DECLARE_COPIES(type, name, parameters, arguments) \
  type rorovidu_vorbis_base_##name parameters;                     \
  type rorovidu_vorbis_v3_##name parameters;
extern "C" {
ROROVIDU_VORBIS_FUNCTIONS(ROROVIDU_DECLARE_COPIES)
}

namespace vorbis_build {
namespace {

Code ProcessCode() {
  // Decided on first use and never again: a stream begun with one copy must end with it.
  static const Code code = [] {
    const CodeChoice choice = ChooseCode(std::getenv(kCodeVariable), ProcessorHasX86_64_V3());
    if (!choice.warning.empty())
      std::fprintf(stderr, "rorovidu: %s\n", choice.warning.c_str());
    return choice.code;
  }();
  return code;
}

}  // namespace

#if defined(__x86_64__)
constexpr const char* kBaselineDescription = "static tuned build, baseline x86-64 code";
#else
// The 32-bit build's baseline already asks for SSE2.
constexpr const char* kBaselineDescription = "static tuned build, baseline SSE2 code";
#endif

const char* Description() {
  return ProcessCode() == Code::kX86_64_V3 ? "static tuned build, x86-64-v3 code"
                                           : kBaselineDescription;
}

const char* HelpText() {
  return "\n"
         "On processors with AVX2 and FMA (x86-64-v3) libvorbis runs code built for them, whose\n"
         "streams differ from other processors' in their last bits; ROROVIDU_VORBIS_CPU=baseline\n"
         "in the environment gives the stream every processor gives.\n";
}

}  // namespace vorbis_build

// Hidden like the rest of our code: shared libraries in the same process that call libvorbis
// themselves (Debian's libvorbisfile and libsndfile) keep to the system's copy, whole, instead of
// finding some of its functions here and the others there.
#define ROROVIDU_FORWARD(type, name, parameters, arguments)              \
  extern "C" type name parameters {                                      \
    return vorbis_build::ProcessCode() == vorbis_build::Code::kX86_64_V3 \
               ? rorovidu_vorbis_v3_##name arguments                     \
               : rorovidu_vorbis_base_##name arguments;                  \
  }
ROROVIDU_VORBIS_FUNCTIONS(ROROVIDU_FORWARD)
