#include "code_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "processor_level.h"

namespace vorbis_build {
namespace {

TEST(CodeChoice, FollowsTheRequestOnlyWhereTheProcessorCanRunIt) {
  struct Case {
    const char* request;
    bool processorHasV3;
    Code code;
    const char* warning;  // empty: none
  };
  const Case cases[] = {
      {nullptr, true, Code::kX86_64_V3, ""},
      {nullptr, false, Code::kBaseline, ""},
      {"", true, Code::kX86_64_V3, ""},
      {"baseline", true, Code::kBaseline, ""},
      {"baseline", false, Code::kBaseline, ""},
      {"x86-64-v3", true, Code::kX86_64_V3, ""},
      {"x86-64-v3", false, Code::kBaseline,
       "ROROVIDU_VORBIS_CPU=x86-64-v3: this processor lacks x86-64-v3 instructions; using "
       "baseline"},
      // Near misses are not guesses at what was meant: the automatic choice, and a word why.
      {"Baseline", true, Code::kX86_64_V3,
       "ROROVIDU_VORBIS_CPU=Baseline is neither baseline nor x86-64-v3; ignored"},
      {"x86-64-v4", false, Code::kBaseline,
       "ROROVIDU_VORBIS_CPU=x86-64-v4 is neither baseline nor x86-64-v3; ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.request ? c.request : "(unset)") + (c.processorHasV3 ? " v3" : ""));
    const CodeChoice choice = ChooseCode(c.request, c.processorHasV3);
    EXPECT_EQ(CodeName(choice.code), std::string(CodeName(c.code)));
    EXPECT_EQ(choice.warning, c.warning);
  }
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__clang__)
// GCC's run-time library knows the level by name; our own reading of the bits must agree with it.
TEST(ProcessorLevel, AgreesWithTheCompilersOwnCheck) {
  __builtin_cpu_init();
  EXPECT_EQ(ProcessorHasX86_64_V3(), __builtin_cpu_supports("x86-64-v3") != 0);
}
#endif

}  // namespace
}  // namespace vorbis_build
